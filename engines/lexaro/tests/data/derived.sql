-- Fixture of the derived-noun database: templates of participles, verbal
-- nouns, nouns of place and instrument and elatives (tense ids 101 and up, see
-- data/arabic/CONTRACT.md) with their affixes.
CREATE TABLE templates(id INTEGER PRIMARY KEY, type_id INTEGER, present_id INTEGER, tense_id INTEGER,
                       person_id INTEGER, template TEXT, template_bare TEXT, first_radicals TEXT,
                       root_constraint TEXT, stem_class TEXT, context TEXT, note TEXT, source TEXT);
INSERT INTO templates VALUES
  (1, 1, 1, 101, 1, '1Qا2A3', '1ا23', NULL, NULL, 'sound', 'default', NULL, 'arabize'),
  (2, 1, 1, 102, 1, 'مQ1X2Eو3', 'م12و3', NULL, NULL, 'sound', 'default', NULL, 'arabize'),
  (3, 1, 1, 104, 1, 'مQ1X2Q3', 'م123', NULL, NULL, 'sound', 'default', NULL, 'arabize'),
  (4, 1, 1, 106, 1, 'مA1X2Qا3', 'م12ا3', NULL, NULL, 'sound', 'default', NULL, 'arabize'),
  (5, 1, 1, 107, 1, 'أQ1X2Q3', 'أ123', NULL, 'sound', 'sound', 'default', NULL, 'arabize'),
  (6, 1, 1, 109, 1, '1Q2X3Qة', '123ة', NULL, NULL, 'sound', 'default', NULL, 'arabize'),
  (7, 1, 2, 101, 1, 'مE1Q2`A3', 'م123', NULL, NULL, 'sound', 'default', NULL, 'arabize'),
  (8, 1, 2, 104, 1, 'مE1Q2`Q3', 'م123', NULL, NULL, 'sound', 'default', NULL, 'arabize'),
  (9, 5, 1, 101, 1, '1Qا2S', '1ا2', NULL, NULL, 'defective', 'default', NULL, 'arabize'),
  (10, 5, 1, 102, 1, 'مQ1X2A`ي', 'م12ي', NULL, NULL, 'defective', 'default', NULL, 'arabize'),
  (11, 21, 1, 101, 1, '1Qا2S', '1ا2', NULL, NULL, 'defective', 'default', NULL, 'arabize'),
  (12, 1, 1, 101, 1, '1Qا2A3', '1ا23', NULL, NULL, 'sound', 'retained', NULL, 'rule-draft'),
  (13, 1, 1, 112, 1, 'مQا أQ1X2Q3Q', 'ما أ123', NULL, NULL, NULL, NULL, NULL, 'arabize'),
  (14, 1, 1, 11, 1, '1Q2Q3Q', '123', NULL, NULL, NULL, NULL, 'verb tense: not kept in this database', 'arabize');

CREATE TABLE prefixes(id INTEGER PRIMARY KEY, chars TEXT, tense_id INTEGER, source TEXT);
INSERT INTO prefixes VALUES
  (1, '', 101, 'arabize'), (2, 'ال', 101, 'arabize'), (3, 'وال', 101, 'arabize'), (4, 'بال', 101, 'arabize'),
  (5, '', 102, 'arabize'), (6, 'ال', 102, 'arabize'), (7, 'ال', 104, 'arabize');

CREATE TABLE suffixes(id INTEGER PRIMARY KEY, chars TEXT, tense_id INTEGER, source TEXT);
INSERT INTO suffixes VALUES
  (1, '', 101, 'arabize'), (2, 'ة', 101, 'arabize'), (3, 'ون', 101, 'arabize'), (4, 'ين', 101, 'arabize'),
  (5, 'ات', 101, 'arabize'), (6, 'ان', 101, 'arabize'), (7, '', 102, 'arabize'), (8, 'ة', 102, 'arabize');
