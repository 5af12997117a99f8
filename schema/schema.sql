-- Calvasto office database: every table the program reads and writes.
--
-- Declared types are read by the data layer to type values and keep stored values in
-- their canonical form: INTEGER (32-bit), SMALLINT (16-bit), DOUBLE (numbers and money),
-- BOOLEAN (yes/no, stored -1/0), DATE, TIME (time of day, also durations held as a time),
-- TEXT and LONGTEXT. Every text column compares with NOCASEIT (letter case and
-- accents ignored). An index added here reaches an existing office file when the program
-- opens it: one statement per index, on one line, ending with ";". Automatic keys use AUTOINCREMENT so a deleted key is never handed out
-- again: rows elsewhere may still point to it. No foreign keys are declared: the program
-- keeps its references itself and tolerates rows that point to deleted rows.

-- ---------------------------------------------------------------------------------------
-- Office, settings and value lists
-- ---------------------------------------------------------------------------------------

CREATE TABLE STUDIO (
  STUDIO_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  RAGIONE_SOCIALE TEXT COLLATE NOCASEIT,
  INDIRIZZO TEXT COLLATE NOCASEIT,
  CAP TEXT COLLATE NOCASEIT,
  CITTA TEXT COLLATE NOCASEIT,
  PROVINCIA TEXT COLLATE NOCASEIT,
  TELEFONO TEXT COLLATE NOCASEIT,
  FAX TEXT COLLATE NOCASEIT,
  EMAIL TEXT COLLATE NOCASEIT,
  PARTITA_IVA TEXT COLLATE NOCASEIT,
  Codice_Fiscale TEXT COLLATE NOCASEIT,
  Stampa_Intestazione_Ft BOOLEAN DEFAULT 0,
  Applica_Cassa BOOLEAN DEFAULT 0,
  Percentuale_Cassa DOUBLE,
  Applica_Ra BOOLEAN DEFAULT 0,
  Percentuale_Ra DOUBLE,
  Applica_Ra_Cassa BOOLEAN DEFAULT 0,
  Iva_Per_Cassa INTEGER
);

CREATE TABLE CONF_APPLICATION (
  NOME TEXT COLLATE NOCASEIT PRIMARY KEY,
  VALORE TEXT COLLATE NOCASEIT
);

CREATE TABLE LOOKUP (
  LOOKUP_ID INTEGER PRIMARY KEY,
  NOME_ELENCO TEXT COLLATE NOCASEIT
);

CREATE TABLE LOOKUP_ITEM (
  LOOKUP_ITEM_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  LOOKUP_ID INTEGER,
  VALORE TEXT COLLATE NOCASEIT,
  STATO BOOLEAN DEFAULT -1,  -- default: a new item is offered, as its editor ticks it
  ORDINAMENTO SMALLINT
);

-- ---------------------------------------------------------------------------------------
-- Employees and operators
-- ---------------------------------------------------------------------------------------

CREATE TABLE DIVISION (
  DIVISION_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DESCRIZIONE TEXT COLLATE NOCASEIT
);

CREATE TABLE EMPLOYEE (
  EMPLOYEE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  NOME TEXT COLLATE NOCASEIT,
  COGNOME TEXT COLLATE NOCASEIT,
  INDIRIZZO TEXT COLLATE NOCASEIT,
  CAP TEXT COLLATE NOCASEIT,
  CITTA TEXT COLLATE NOCASEIT,
  PROVINCIA TEXT COLLATE NOCASEIT,
  TELEFONO TEXT COLLATE NOCASEIT,
  Cellulare TEXT COLLATE NOCASEIT,
  EMAIL TEXT COLLATE NOCASEIT,
  COSTO_ORARIO DOUBLE,
  Supervisore BOOLEAN DEFAULT 0,
  AGENDA_PUBBLICA BOOLEAN DEFAULT 0,
  STATO BOOLEAN DEFAULT -1,  -- default: a new employee is active, as its window ticks it
  DIVISION_ID INTEGER
);

-- One password per operator, keyed by the employee.
CREATE TABLE ACCESSO (
  EMPLOYEE_ID INTEGER NOT NULL,
  PASS TEXT COLLATE NOCASEIT,
  DATA_CREAZIONE DATE,
  DATA_SCADENZA DATE,
  INSERITA_DA_ADMIN BOOLEAN DEFAULT 0,
  PRIMARY KEY (EMPLOYEE_ID)
);

-- ---------------------------------------------------------------------------------------
-- Registries
-- ---------------------------------------------------------------------------------------

CREATE TABLE CATEGORIE (
  CATEGORIE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DESCRIZIONE TEXT COLLATE NOCASEIT
);

CREATE TABLE CODICI_IVA (
  CODICI_IVA_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  CODICE TEXT COLLATE NOCASEIT,
  DESCRIZIONE TEXT COLLATE NOCASEIT,
  PERCENTUALE DOUBLE
);

CREATE TABLE CONDIZIONI_PAGAMENTO (
  CONDIZIONI_PAGAMENTO_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DESCRIZIONE TEXT COLLATE NOCASEIT
);

CREATE TABLE COSTI (
  COSTI_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DESCRIZIONE TEXT COLLATE NOCASEIT,
  COSTO DOUBLE
);

CREATE TABLE TIPI_CONTABILITA (
  TIPI_CONTABILITA_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DESCRIZIONE TEXT COLLATE NOCASEIT
);

CREATE TABLE PERIODI_LIQUIDAZIONE (
  PERIODI_LIQUIDAZIONE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DESCRIZIONE TEXT COLLATE NOCASEIT
);

CREATE TABLE MODELLI_REDDITI (
  MODELLI_REDDITI_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DESCRIZIONE TEXT COLLATE NOCASEIT
);

-- Clients and every other registry subject (contacts, suppliers, ...).
CREATE TABLE CLIENTI (
  CLIENTI_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TIPO_ANAGRAFICA TEXT COLLATE NOCASEIT,
  RAGIONE_SOCIALE TEXT COLLATE NOCASEIT,
  TITOLO TEXT COLLATE NOCASEIT,
  NOME TEXT COLLATE NOCASEIT,
  COGNOME TEXT COLLATE NOCASEIT,
  PARTITA_IVA TEXT COLLATE NOCASEIT,
  INDIRIZZO TEXT COLLATE NOCASEIT,
  CAP TEXT COLLATE NOCASEIT,
  CITTA TEXT COLLATE NOCASEIT,
  PROVINCIA TEXT COLLATE NOCASEIT,
  TELEFONO1 TEXT COLLATE NOCASEIT,
  Telefono2 TEXT COLLATE NOCASEIT,
  Cellulare TEXT COLLATE NOCASEIT,
  FAX TEXT COLLATE NOCASEIT,
  EMAIL TEXT COLLATE NOCASEIT,
  STATO BOOLEAN DEFAULT -1,  -- default: a new subject is active, as its windows tick it
  Spedizione_Uguale_A_Sede BOOLEAN DEFAULT 0,
  TIPOLOGIA_COMMERCIALE TEXT COLLATE NOCASEIT,
  TIPO_CONTABILITA INTEGER,
  PERIODO_LIQUIDAZIONE INTEGER,
  MODELLO_REDDITO INTEGER,
  ESCLUDI_IVA BOOLEAN DEFAULT 0,  -- default: contacts are billed normally unless excluded
  ESCLUDI_RA BOOLEAN DEFAULT 0,  -- default: as ESCLUDI_IVA
  CONDIZIONE_PAGAMENTO INTEGER,
  RAGIONE_SOCIALE_SPED TEXT COLLATE NOCASEIT,
  INDIRIZZO_SPED TEXT COLLATE NOCASEIT,
  CAP_SPED TEXT COLLATE NOCASEIT,
  CITTA_SPED TEXT COLLATE NOCASEIT,
  PROVINCIA_SPED TEXT COLLATE NOCASEIT,
  FORFAIT DOUBLE,  -- default NULL: no flat fee agreed yet, read as 0
  DOWNLOAD BOOLEAN DEFAULT -1  -- default: a new subject is pending for the groupware export
);

-- The clients by name (the column's own collation): their list reads the first screenful without
-- sorting them all.
CREATE INDEX CLIENTI_RAGIONE_SOCIALE ON CLIENTI (RAGIONE_SOCIALE);

-- Service and expense items (the price list).
CREATE TABLE RAPPORTINI_VOCI (
  RAPPORTINI_VOCI_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DESCRIZIONE TEXT COLLATE NOCASEIT,
  CATEGORIE_ID INTEGER,
  CODICE_IVA INTEGER,
  TIPO TEXT COLLATE NOCASEIT,
  TIPO_TARIFFA TEXT COLLATE NOCASEIT,
  IMPORTO DOUBLE,
  UM TEXT COLLATE NOCASEIT,
  IMPONIBILE_RA BOOLEAN DEFAULT 0,
  IMPONIBILE_CASSA BOOLEAN DEFAULT 0,
  ABILITATO BOOLEAN DEFAULT 0
);

-- ---------------------------------------------------------------------------------------
-- Time reports, stopwatches and cases
-- ---------------------------------------------------------------------------------------

CREATE TABLE PRATICHE (
  PRATICHE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  NOME TEXT COLLATE NOCASEIT,
  CLIENTI_ID INTEGER,
  DATA_APERTURA DATE,
  DATA_SCADENZA DATE,
  VALORE_PREVENTIVATO DOUBLE,
  RESPONSABILE INTEGER,
  STATO TEXT COLLATE NOCASEIT,
  DESCRIZIONE_ESTESA LONGTEXT COLLATE NOCASEIT
);

-- The cases opened since a date, newest first: the case tree of a year. Descending, so that cases
-- opened the same day keep the order of entry, as when the rows were sorted after reading.
CREATE INDEX PRATICHE_DATA_APERTURA ON PRATICHE (DATA_APERTURA DESC);

-- An employee's open cases: the desktop's list, read again at every return to the desktop. Only
-- that statement's condition uses it; its rows come in the order of entry, as read from the table.
CREATE INDEX PRATICHE_APERTE_RESPONSABILE ON PRATICHE (RESPONSABILE) WHERE STATO NOT IN ('Annullata','Sospesa','Eseguita');

CREATE TABLE RAPPORTINI (
  RAPPORTINI_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DATA_CREAZIONE DATE,
  EMPLOYEE_ID INTEGER,
  DIVISION_ID INTEGER,
  CLIENTI_ID INTEGER,
  RAPPORTINI_VOCI_ID INTEGER,
  PRATICHE_ID INTEGER,
  TEMPO_IMPIEGATO TIME,
  QUANTITA DOUBLE,
  IMPORTO DOUBLE,
  IMPORTO_FATTURAZIONE DOUBLE,
  DA_FATTURARE BOOLEAN DEFAULT 0,
  NOTE_ESTESE TEXT COLLATE NOCASEIT,
  VERIFICATO_DA INTEGER,
  CREATO_DA_PARCELLAZIONE BOOLEAN DEFAULT 0
);

CREATE INDEX RAPPORTINI_CLIENTI ON RAPPORTINI (CLIENTI_ID);
CREATE INDEX RAPPORTINI_EMPLOYEE_DATA ON RAPPORTINI (EMPLOYEE_ID, DATA_CREAZIONE);
CREATE INDEX RAPPORTINI_DATA ON RAPPORTINI (DATA_CREAZIONE);
-- A period's hours, amounts and clients, per employee or for the office, read from the index alone.
CREATE INDEX RAPPORTINI_DATA_ORE ON RAPPORTINI (DATA_CREAZIONE, EMPLOYEE_ID, CLIENTI_ID, TEMPO_IMPIEGATO, IMPORTO);
CREATE INDEX RAPPORTINI_PRATICHE ON RAPPORTINI (PRATICHE_ID);
-- The few reports waiting for validation, in the order of entry, whatever the office's size.
CREATE INDEX RAPPORTINI_DA_VERIFICARE ON RAPPORTINI (RAPPORTINI_ID) WHERE VERIFICATO_DA IS NULL;
-- The office's hours of a year, counted per distinct time from the index alone.
CREATE INDEX RAPPORTINI_ORE_DATA ON RAPPORTINI (TEMPO_IMPIEGATO, DATA_CREAZIONE);

CREATE TABLE CRONOMETRI (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  OPERATORE INTEGER,
  CLIENTE INTEGER,
  PRESTAZIONE INTEGER,
  STATO TEXT COLLATE NOCASEIT,
  START_TIME TIME DEFAULT '00:00:00',  -- default: a stopwatch never started reads 0:00:00
  TEMPO_IMPIEGATO TIME
);

-- ---------------------------------------------------------------------------------------
-- Activities, agenda and meetings
-- ---------------------------------------------------------------------------------------

CREATE TABLE ACTIVITY (
  ACTIVITY_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TITOLO TEXT COLLATE NOCASEIT,
  DESCRIZIONE_ESTESA LONGTEXT COLLATE NOCASEIT,
  TIPO TEXT COLLATE NOCASEIT,
  STATO TEXT COLLATE NOCASEIT,
  DATA_CREAZIONE DATE,
  CREATA_DA INTEGER,
  EMPLOYEE_ID INTEGER,
  DATA_PIANIFICATA DATE,
  ORA_PIANIFICATA TIME,  -- default NULL: phone calls and copied case activities have no time
  DATA_SCADENZA DATE,
  TEMPO_STIMATO TIME,
  TEMPO_IMPIEGATO TIME,
  AVVISO BOOLEAN DEFAULT 0,  -- default: generated and copied rows carry no reminder
  TEMPO_ANTICIPO INTEGER DEFAULT 0,  -- default: "Immediato", what the editor stores when none is chosen
  SHOWALERT BOOLEAN DEFAULT -1,  -- default: a new activity or call alerts its assignee once
  PARENT_ACTIVITY_ID INTEGER,
  LOCK_CHILD BOOLEAN DEFAULT 0,  -- default: generated rows do not lock their children
  CLIENTI_ID INTEGER,
  PRATICHE_ID INTEGER,  -- default NULL: generated rows belong to no case
  SALE_RIUNIONI_ID INTEGER,
  RIUNIONI_ID INTEGER,  -- default NULL: only meeting entries name their meeting
  DOWNLOAD BOOLEAN DEFAULT -1,  -- default: a new appointment is pending for the groupware export
  VERIFICATA_DA INTEGER,  -- default NULL: a new activity is not verified (and so not locked)
  VERIFICATA_IL DATE  -- default NULL: as VERIFICATA_DA
);

CREATE INDEX ACTIVITY_EMPLOYEE_DATA ON ACTIVITY (EMPLOYEE_ID, DATA_PIANIFICATA);
CREATE INDEX ACTIVITY_CLIENTI ON ACTIVITY (CLIENTI_ID);
-- A day's activities keep the order of entry; a period's counts and time sheets of every employee
-- are read from the second index alone.
CREATE INDEX ACTIVITY_DATA ON ACTIVITY (DATA_PIANIFICATA);
CREATE INDEX ACTIVITY_DATA_ORE ON ACTIVITY (DATA_PIANIFICATA, EMPLOYEE_ID, TIPO, TEMPO_STIMATO);
CREATE INDEX ACTIVITY_PRATICHE ON ACTIVITY (PRATICHE_ID);
-- The alert checks look only for the rows still to announce: few, whatever the office's size.
CREATE INDEX ACTIVITY_SHOWALERT ON ACTIVITY (EMPLOYEE_ID) WHERE SHOWALERT;
-- An operator's open activities and calls, newest first, and which of them are overdue, read
-- without his thousands of closed ones: the desktop's lists at every login. Only a statement that
-- names the states exactly so (same texts, same order) can use them. Both keep the order of
-- ACTIVITY_EMPLOYEE_DATA among activities of the same day (the order of entry).
CREATE INDEX ACTIVITY_APERTE ON ACTIVITY (EMPLOYEE_ID, DATA_PIANIFICATA) WHERE STATO IN ('Pianificata','In Corso','Sospesa');
CREATE INDEX ACTIVITY_NON_CHIUSE ON ACTIVITY (EMPLOYEE_ID, DATA_PIANIFICATA) WHERE STATO NOT IN ('Eseguita','Annullata');
-- An operator's activities in one state (the activity list opens on the planned ones), newest
-- first, without reading the rest of that operator's years of activities.
CREATE INDEX ACTIVITY_EMPLOYEE_STATO ON ACTIVITY (EMPLOYEE_ID, STATO, DATA_PIANIFICATA);

CREATE TABLE SALE_RIUNIONI (
  SALE_RIUNIONI_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DESCRIZIONE TEXT COLLATE NOCASEIT,
  POSTI_DISPONIBILI INTEGER
);

CREATE TABLE RIUNIONI (
  RIUNIONI_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ARGOMENTO TEXT COLLATE NOCASEIT,
  ANNOTAZIONI TEXT COLLATE NOCASEIT,
  DATA DATE,
  ORA TIME,
  DURATA_PREVISTA TIME,
  SALE_RIUNIONI_ID INTEGER,
  CLIENTI_ID INTEGER,
  CREATA_DA INTEGER
);

CREATE TABLE RIUNIONI_EMPLOYEE_RT (
  RIUNIONI_ID INTEGER NOT NULL,
  EMPLOYEE_ID INTEGER NOT NULL,
  CONFERMATO BOOLEAN DEFAULT 0,
  PRIMARY KEY (RIUNIONI_ID, EMPLOYEE_ID)
);

-- ---------------------------------------------------------------------------------------
-- Billing
-- ---------------------------------------------------------------------------------------

CREATE TABLE FATTURE (
  FATTURE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  NUMERO_DOCUMENTO INTEGER,
  DATA_DOCUMENTO DATE,
  TIPO TEXT COLLATE NOCASEIT,
  CLIENTE INTEGER,
  EMESSA_DA INTEGER
);

CREATE TABLE FATTURE_TOTALI (
  FATTURA INTEGER NOT NULL,
  TOTALE_DOCUMENTO DOUBLE,
  TOTALE_IMPONIBILE DOUBLE,
  TOTALE_IVA DOUBLE,
  RITENUTA_ACCONTO DOUBLE,
  CASSA_PREVIDENZA DOUBLE,
  PRIMARY KEY (FATTURA)
);

CREATE TABLE FATTURE_RAPPORTINI_RT (
  FATTURA INTEGER NOT NULL,
  RAPPORTINO INTEGER NOT NULL,
  PRIMARY KEY (FATTURA, RAPPORTINO)
);

CREATE INDEX FATTURE_RAPPORTINI_RT_RAPPORTINO ON FATTURE_RAPPORTINI_RT (RAPPORTINO);

-- Numbers of deleted invoices: the same number may be recorded more than once.
CREATE TABLE FATTURE_ANNULLATE (
  NUMERO_DOCUMENTO INTEGER,
  ANNO_DOCUMENTO INTEGER
);

-- Yearly counters: rows are inserted by position, so exactly these two columns in this order.
CREATE TABLE NUMERI_FATTURE (
  ANNO INTEGER NOT NULL,
  PROGRESSIVO INTEGER,
  PRIMARY KEY (ANNO)
);

CREATE TABLE NUMERI_BOZZE (
  ANNO INTEGER NOT NULL,
  PROGRESSIVO INTEGER,
  PRIMARY KEY (ANNO)
);

-- ---------------------------------------------------------------------------------------
-- Deadlines
-- ---------------------------------------------------------------------------------------

CREATE TABLE TIPI_SCADENZE (
  TIPI_SCADENZE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DESCRIZIONE TEXT COLLATE NOCASEIT
);

CREATE TABLE SCADENZE (
  SCADENZE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  DATA DATE,
  TIPO INTEGER,
  CLIENTE INTEGER,
  RESPONSABILE INTEGER,
  DESCRIZIONE TEXT COLLATE NOCASEIT,
  ESEGUITA_DA INTEGER,
  ESEGUITA_IL DATE,
  VERIFICATA_DA INTEGER,
  VERIFICATA_IL DATE
);

CREATE INDEX SCADENZE_DATA ON SCADENZE (DATA);
CREATE INDEX SCADENZE_CLIENTE_DATA ON SCADENZE (CLIENTE, DATA);

-- Work table of the average-delay report, emptied and refilled on every run.
CREATE TABLE SCADENZE_RITARDO (
  TIPO TEXT COLLATE NOCASEIT,
  RITARDO_MEDIO DOUBLE
);

-- ---------------------------------------------------------------------------------------
-- Messages and documents
-- ---------------------------------------------------------------------------------------

CREATE TABLE NEWS (
  NEWS_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  OGGETTO TEXT COLLATE NOCASEIT,
  TESTO LONGTEXT COLLATE NOCASEIT,
  MITTENTE INTEGER,
  DESTINATARI TEXT COLLATE NOCASEIT,
  DATA_PUB DATE,  -- default NULL: read receipts are stored undated
  NOTIFICA_LETTURA BOOLEAN DEFAULT 0,
  EMPLOYEE_ID INTEGER,
  DATA_SCADENZA DATE,
  SHOWALERT BOOLEAN DEFAULT 0  -- default: only meeting notices set it, and nothing reads it
);

-- An employee's received mail, newest first: read in that order, the first screenful comes
-- without reading and sorting all of the employee's messages. Descending, so that messages of
-- the same day (and the undated receipts, last) keep the order of entry, as when sorted after
-- reading.
CREATE INDEX NEWS_DATA_PUB ON NEWS (DATA_PUB DESC);

CREATE TABLE NEWS_EMPLOYEE_RT (
  NEWS_ID INTEGER NOT NULL,
  EMPLOYEE_ID INTEGER NOT NULL,
  LETTO BOOLEAN DEFAULT 0,
  SHOWALERT BOOLEAN DEFAULT -1,
  PRIMARY KEY (NEWS_ID, EMPLOYEE_ID)
);

CREATE INDEX NEWS_EMPLOYEE_RT_EMPLOYEE ON NEWS_EMPLOYEE_RT (EMPLOYEE_ID);
CREATE INDEX NEWS_EMPLOYEE_RT_SHOWALERT ON NEWS_EMPLOYEE_RT (EMPLOYEE_ID) WHERE SHOWALERT;

-- Archived documents, and attachments of an activity, a case or a message.
CREATE TABLE ENCYCLOPEDIA (
  ENCYCLOPEDIA_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TITOLO TEXT COLLATE NOCASEIT,
  TIPO TEXT COLLATE NOCASEIT,
  STATO TEXT COLLATE NOCASEIT,
  DESCRIZIONE TEXT COLLATE NOCASEIT,
  PERCORSO TEXT COLLATE NOCASEIT,
  CLIENTI_ID INTEGER,
  DATA_SCADENZA DATE,
  RISERVATO BOOLEAN DEFAULT 0,
  CREATO_DA INTEGER,
  DATA_CREAZIONE DATE,
  ACTIVITY_ID INTEGER,
  PRATICHE_ID INTEGER,
  NEWS_ID INTEGER
);

CREATE TABLE CONSEGNE (
  CONSEGNE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  TITOLO TEXT COLLATE NOCASEIT,
  TIPO TEXT COLLATE NOCASEIT,
  CLIENTI_ID INTEGER,
  CONSEGNATO BOOLEAN DEFAULT 0,
  CONSEGNATO_DA INTEGER,
  DATA_RITIRO DATE,
  NOTE_ESTESE TEXT COLLATE NOCASEIT
);

-- ---------------------------------------------------------------------------------------
-- Desktops and analyses
-- ---------------------------------------------------------------------------------------

-- One note per operator (EMPLOYEE_ID set) or per client (CLIENTI_ID set).
CREATE TABLE APPUNTI (
  APPUNTI_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  EMPLOYEE_ID INTEGER,
  CLIENTI_ID INTEGER,
  TESTO LONGTEXT COLLATE NOCASEIT
);

-- Work table of the client-profitability report, emptied and refilled on every run.
CREATE TABLE RENDITA_CLIENTI (
  RAGIONE_SOCIALE TEXT COLLATE NOCASEIT,
  FORFAIT DOUBLE,
  COSTO DOUBLE,
  COSTO_FISSO DOUBLE,
  RENDITA DOUBLE
);
