-- Parts.abd: one row per element that carries simulation data. Columns 1 to 14
-- are text, the two search-sequence columns integers; (Library, Name) names an
-- element, so each pair has one row.
CREATE TABLE PartFields (
  Name TEXT,
  Library TEXT,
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
CREATE UNIQUE INDEX PartFieldsLibraryName ON PartFields (Library, Name);
PRAGMA user_version = 1;
