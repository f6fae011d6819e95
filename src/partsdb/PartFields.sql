-- Parts.abd: one row per element that carries simulation data. Columns 1 to 14
-- are text, the two search-sequence columns integers; (Library, Name) names an
-- element, so each pair has one row. Libraries hold their objects without
-- case, so Name and Library compare without case (ASCII letters) in every
-- statement and in the index, which takes the columns' collation.
CREATE TABLE PartFields (
  Name TEXT COLLATE NOCASE,
  Library TEXT COLLATE NOCASE,
  FullName TEXT,
  Symbol TEXT,
  Package TEXT,
  PackageType TEXT,
  Manufacturer TEXT,
  Technology TEXT,
  Type TEXT,
  ExtIndexCode TEXT,
  MMSimCode TEXT,
  ZelSimRef TEXT,
  ZelElementCode TEXT,
  ZelModel TEXT,
  SSQOn INTEGER,
  SSQNum INTEGER
);
CREATE UNIQUE INDEX PartFieldsLibraryName ON PartFields (Library COLLATE NOCASE, Name COLLATE NOCASE);
PRAGMA user_version = 2;
