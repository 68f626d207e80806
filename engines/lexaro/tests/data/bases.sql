-- Fixture of the bases database: the relative-adjective (nisba) base rules and
-- the build's _meta table (the SHA-256 of the TSV each table was built from;
-- here the digest of an empty file). A "-" text stands for an empty field.
CREATE TABLE _meta("table" TEXT PRIMARY KEY, tsv_sha256 TEXT);
INSERT INTO _meta VALUES ('nisba_bases', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855');

CREATE TABLE nisba_bases(id TEXT PRIMARY KEY, kind TEXT, base_tail TEXT, nisba_tail TEXT,
                         insert_vocalized TEXT, min_base_len TEXT, source TEXT, status TEXT);
INSERT INTO nisba_bases VALUES
  ('taa_marbuta', 'drop', 'ة', 'ي', '-', '2', 'authored', 'reviewed'),
  ('alif_tawila', 'replace', 'ا', 'وي', 'َوِيّ', '2', 'authored', 'reviewed'),
  ('alif_maqsura_3', 'replace', 'ى', 'وي', 'َوِيّ', '2', 'authored', 'reviewed'),
  ('alif_maqsura_5', 'drop', 'ى', 'ي', '-', '4', 'authored', 'draft'),
  ('yaa_final', 'replace', 'ي', 'وي', 'َوِيّ', ' 2 ', 'authored', 'draft'),
  ('hamza_mamduda', 'keep', 'اء', 'ائي', '-', '+3', 'authored', 'draft'),
  ('plain', 'append', '-', 'ي', 'ِيّ', '1', 'authored', 'reviewed');
