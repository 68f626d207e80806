-- Fixture of the verbs database: a handful of verbs with the templates and
-- affixes of their classes. Ids follow data/arabic/CONTRACT.md; the templates
-- use the engine's notation (digits are radical slots; Q fatha, E damma,
-- A kasra, X sukun).
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);
INSERT INTO meta VALUES ('profile', 'current'), ('schema', '1');

CREATE TABLE verbs(id INTEGER PRIMARY KEY, root TEXT, type_id INTEGER, present_id INTEGER,
                   present_vowel TEXT, lemma TEXT, class_source TEXT, source TEXT);
INSERT INTO verbs VALUES
  (1, 'كتب', 1, 1, 'u', 'كَتَبَ', 'arabize', 'arabize'),
  (2, 'درس', 1, 1, 'u', 'دَرَسَ', 'arabize', 'arabize'),
  (3, 'ضرب', 1, 1, 'i', 'ضَرَبَ', 'arabize', 'arabize'),
  (4, 'درس', 1, 2, NULL, 'دَرَّسَ', 'arabize', 'arabize'),
  (5, 'رمى', 5, 1, 'i', 'رَمَى', 'arabize', 'arabize'),
  (6, 'دعا', 21, 1, 'u', 'دَعَا', 'arabize', 'arabize'),
  (7, 'كتب', 1, 3, NULL, 'كَاتَبَ', 'rule-draft', 'rule-draft'),
  (8, 'زلزل', 31, 1, NULL, 'زَلْزَلَ', 'arabize', 'arabize');

CREATE TABLE correction_groups(root TEXT, type_id INTEGER, present_id INTEGER, group_id INTEGER);
INSERT INTO correction_groups VALUES ('كتب', 1, 1, 7), ('رمى', 5, 1, 3);

CREATE TABLE templates(id INTEGER PRIMARY KEY, type_id INTEGER, present_id INTEGER, tense_id INTEGER,
                       person_id INTEGER, template TEXT, template_bare TEXT, note TEXT, source TEXT);
INSERT INTO templates VALUES
  (1, 1, 1, 11, 1, '1Q2Q3Q', '123', NULL, 'arabize'),
  (2, 1, 1, 11, 11, '1Q2Q3Qت', '123ت', NULL, 'arabize'),
  (3, 1, 1, 11, 3, '1Q2Q3Eوا', '123وا', NULL, 'arabize'),
  (4, 1, 1, 11, 21, '1Q2Q3Xتَ', '123ت', NULL, 'arabize'),
  (5, 1, 1, 12, 1, '1E2A3Q', '123', NULL, 'arabize'),
  (6, 1, 1, 21, 1, 'يQ1X2E3E', 'ي123', NULL, 'arabize'),
  (7, 1, 1, 23, 1, 'يQ1X2E3Q', 'ي123', NULL, 'arabize'),
  (8, 1, 1, 24, 1, 'يQ1X2E3X', 'ي123', NULL, 'arabize'),
  (9, 1, 1, 30, 21, 'اE1X2E3X', 'ا123', NULL, 'arabize'),
  (10, 1, 2, 11, 1, '1Q2`Q3Q', '123', NULL, 'arabize'),
  (11, 1, 2, 21, 1, 'يE1Q2`A3E', 'ي123', NULL, 'arabize'),
  (12, 1, 3, 11, 1, '1Qا2Q3Q', '1ا23', NULL, 'arabize'),
  (13, 1, 3, 21, 1, 'يE1Qا2A3E', 'ي1ا23', NULL, 'arabize'),
  (14, 5, 1, 11, 1, '1Q2Qى', '12ى', NULL, 'arabize'),
  (15, 5, 1, 21, 1, 'يQ1X2Aي', 'ي12ي', NULL, 'arabize'),
  (16, 21, 1, 11, 1, '1Q2Qا', '12ا', NULL, 'arabize'),
  (17, 21, 1, 21, 1, 'يQ1X2Eو', 'ي12و', NULL, 'arabize'),
  (18, 31, 1, 11, 1, '1Q2X3Q4Q', '1234', NULL, 'arabize'),
  (19, 31, 1, 21, 1, 'يE1Q2X3A4E', 'ي1234', NULL, 'arabize'),
  (20, 1, 1, 11, 1, '1Q2Q3Q', '123', 'correction-group:7', 'rule-draft'),
  (21, 1, 1, 27, 1, '1Q2Q3Q', '123', 'correction-group:9', 'rule-draft');

CREATE TABLE prefixes(id INTEGER PRIMARY KEY, chars TEXT, tense_id INTEGER, source TEXT);
INSERT INTO prefixes VALUES
  (1, '', 11, 'arabize'), (2, 'و', 11, 'arabize'), (3, 'ف', 11, 'arabize'),
  (4, '', 21, 'arabize'), (5, 'س', 21, 'arabize'), (6, 'و', 21, 'arabize'),
  (7, 'ل', 23, 'arabize'), (8, 'ل', 24, 'arabize'), (9, 'لن', 23, 'rule-draft'),
  (10, '', 30, 'arabize');

CREATE TABLE suffixes(id INTEGER PRIMARY KEY, chars TEXT, tense_id INTEGER, source TEXT);
INSERT INTO suffixes VALUES
  (1, '', 11, 'arabize'), (2, 'ه', 11, 'arabize'), (3, 'ها', 11, 'arabize'), (4, 'ك', 11, 'arabize'),
  (5, 'هم', 11, 'arabize'), (6, '', 21, 'arabize'), (7, 'ه', 21, 'arabize'), (8, 'ك', 21, 'arabize'),
  (9, 'ني', 21, 'arabize'), (10, '', 22, 'arabize'), (11, '', 24, 'arabize');
