-- Fixture of the noun database: noun types, patterns, plural rules, inflection
-- rows and a small lexicon. Multi-valued columns join their values with "|";
-- "type_ids" holds type names (the "value_ar" of "types").
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);
INSERT INTO meta VALUES ('schema', '1');

CREATE TABLE types(type_id INTEGER PRIMARY KEY, value_ar TEXT, value_en TEXT, source TEXT);
INSERT INTO types VALUES
  (1, 'اسم جامد', 'primitive noun', 'arabize'),
  (2, 'مصدر', 'verbal noun', 'arabize'),
  (3, 'اسم فاعل', 'active participle', 'arabize'),
  (4, 'اسم مفعول', 'passive participle', 'arabize'),
  (5, 'صفة مشبهة', 'assimilated adjective', 'arabize'),
  (6, 'اسم مكان', 'noun of place', 'arabize'),
  (7, 'منسوب', 'relative adjective', 'rule-draft');

CREATE TABLE patterns(pattern_id TEXT PRIMARY KEY, template TEXT, gender TEXT, takes_tanween INTEGER,
                      type_ids TEXT, example_root TEXT, source TEXT);
INSERT INTO patterns VALUES
  ('fa3l', '1Q2X3', 'masculine', 1, 'اسم جامد|مصدر', 'كتب', 'arabize'),
  ('fi3al', '1A2Qا3', 'masculine', 1, 'اسم جامد|مصدر', 'كتب', 'arabize'),
  ('fa3il', '1Qا2A3', 'masculine', 1, 'اسم فاعل', 'كتب', 'arabize'),
  ('maf3ul', 'مQ1X2Eو3', 'masculine', 1, 'اسم مفعول', 'كتب', 'arabize'),
  ('maf3al', 'مQ1X2Q3', 'masculine', 1, 'اسم مكان', 'كتب', 'arabize'),
  ('fa3ila', '1Q2A3Qة', 'feminine', 1, 'صفة مشبهة', 'كتب', 'arabize'),
  ('fu3ul', '1E2E3', NULL, 1, 'اسم جامد', 'كتب', 'rule-draft'),
  ('fa3ali', '1Q2Qا3A', 'masculine', 0, 'اسم جامد', 'كتب', 'rule-draft');

CREATE TABLE plural_rules(rule_id TEXT PRIMARY KEY, number TEXT, singular_patterns TEXT, plural_template TEXT,
                          condition TEXT, grade INTEGER, example_singular TEXT, example_plural TEXT, source TEXT);
INSERT INTO plural_rules VALUES
  ('sound_masc', 'plural', 'fa3il|maf3ul', '{stem}ون', NULL, 1, 'كَاتِب', 'كَاتِبُون', 'arabize'),
  ('sound_fem', 'plural', 'fa3ila', '{stem}ات', NULL, 1, 'كَاتِبَة', 'كَاتِبَات', 'arabize'),
  ('fu3ul_of_fa3l', 'plural', 'fa3l', '1E2E3', 'r3!=ي', 2, 'دَرْس', 'دُرُوس', 'arabize'),
  ('maf3il_of_maf3al', 'plural', 'maf3al', 'مQ1Qا2A3', NULL, 2, 'مَكْتَب', 'مَكَاتِب', 'arabize'),
  ('fu33al_of_fa3il', 'plural', 'fa3il', '1E2`Qا3', NULL, 3, 'كَاتِب', 'كُتَّاب', 'rule-draft');

CREATE TABLE inflection(id INTEGER PRIMARY KEY, ending_class TEXT, number TEXT, state TEXT, "case" TEXT,
                        ending TEXT, arabize_id TEXT, source TEXT);
INSERT INTO inflection VALUES
  (1, 'صحيح', 'singular', 'indef', 'nom', 'S', NULL, 'arabize'),
  (2, 'صحيح', 'singular', 'indef', 'acc', 'Wا', NULL, 'arabize'),
  (3, 'صحيح', 'singular', 'indef', 'gen', 'S', NULL, 'arabize'),
  (4, 'صحيح', 'singular', 'def', 'nom', 'E', NULL, 'arabize'),
  (5, 'صحيح', 'singular', 'def', 'acc', 'Q', NULL, 'arabize'),
  (6, 'صحيح', 'singular', 'def', 'gen', 'A', NULL, 'arabize'),
  (7, 'صحيح', 'dual', 'indef', 'nom', 'Qانِ', NULL, 'arabize'),
  (8, 'صحيح', 'dual', 'indef', 'acc', 'QيXنِ', NULL, 'arabize'),
  (9, 'منقوص', 'singular', 'indef', 'nom', 'S', NULL, 'arabize'),
  (10, 'مقصور', 'singular', 'indef', 'nom', 'Wى', NULL, 'arabize'),
  (11, 'صحيح', 'singular', 'indef', 'nom', 'S', 'inf-1', 'arabize');

CREATE TABLE lexicon(id INTEGER PRIMARY KEY, root TEXT, lemma_bare TEXT, lemma_vocalized TEXT, pattern_id TEXT,
                     gender TEXT, type_ids TEXT, plurals TEXT, plural_rule_ids TEXT, source TEXT);
INSERT INTO lexicon VALUES
  (1, 'كتب', 'كتاب', 'كِتَاب', 'fi3al', 'masculine', 'اسم جامد', 'كُتُب', NULL, 'arabize'),
  (2, 'كتب', 'كاتب', 'كَاتِب', 'fa3il', 'masculine', 'اسم فاعل', 'كُتَّاب|كَاتِبُون', 'sound_masc', 'arabize'),
  (3, 'كتب', 'مكتب', 'مَكْتَب', 'maf3al', 'masculine', 'اسم مكان', 'مَكَاتِب', 'maf3il_of_maf3al', 'arabize'),
  (4, 'كتب', 'مكتوب', 'مَكْتُوب', 'maf3ul', 'masculine', 'اسم مفعول', NULL, 'sound_masc', 'arabize'),
  (5, 'درس', 'درس', 'دَرْس', 'fa3l', 'masculine', 'اسم جامد|مصدر', 'دُرُوس', 'fu3ul_of_fa3l', 'arabize'),
  (6, 'درس', 'مدرسة', 'مَدْرَسَة', NULL, 'feminine', 'اسم مكان', 'مَدَارِس', NULL, 'arabize'),
  (7, 'رمي', 'رام', 'رَامٍ', 'fa3il', 'masculine', 'اسم فاعل', NULL, NULL, 'arabize'),
  (8, 'عرب', 'عربي', 'عَرَبِيّ', NULL, 'masculine', 'منسوب', NULL, NULL, 'rule-draft'),
  (9, NULL, 'الله', 'اللّٰه', NULL, 'masculine', 'اسم جامد', NULL, NULL, 'arabize');
