-- Rows every new office database starts with: the value lists, the data version and the
-- single office row. Yes/no values are written as -1 (true) and 0 (false).

-- Named value lists. The list editors address lists 2, 3 and 5 by id, the value-list
-- control addresses every list by name.
INSERT INTO LOOKUP (LOOKUP_ID, NOME_ELENCO) VALUES (1, 'Activity_Stato');
INSERT INTO LOOKUP (LOOKUP_ID, NOME_ELENCO) VALUES (2, 'Activity_Tipo');
INSERT INTO LOOKUP (LOOKUP_ID, NOME_ELENCO) VALUES (3, 'Clienti_Tipologia_Commerciale');
INSERT INTO LOOKUP (LOOKUP_ID, NOME_ELENCO) VALUES (4, 'Clienti_Titolo');
INSERT INTO LOOKUP (LOOKUP_ID, NOME_ELENCO) VALUES (5, 'Encyclopedia_Tipo');
INSERT INTO LOOKUP (LOOKUP_ID, NOME_ELENCO) VALUES (6, 'Encyclopedia_Stato');
INSERT INTO LOOKUP (LOOKUP_ID, NOME_ELENCO) VALUES (7, 'Rapportini_Voci_Tipo');
INSERT INTO LOOKUP (LOOKUP_ID, NOME_ELENCO) VALUES (8, 'Tariffe_Tipo');
INSERT INTO LOOKUP (LOOKUP_ID, NOME_ELENCO) VALUES (9, 'Fatture_Tipo');

-- States of activities and cases: the first one is what a new activity or case starts with.
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (1, 'Pianificata', -1, 1);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (1, 'In Corso', -1, 2);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (1, 'Sospesa', -1, 3);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (1, 'Eseguita', -1, 4);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (1, 'Annullata', -1, 5);

-- Activity kinds with a meaning of their own, the office adds its ordinary kinds.
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (2, 'Telefonata', -1, 1);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (2, 'Appuntamento', -1, 2);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (2, 'Riunione', -1, 3);

-- Courtesy titles of clients: the empty first item leaves a client without one.
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (4, '', -1, 1);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (4, 'Spettabile', -1, 2);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (4, 'Egregio', -1, 3);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (4, 'Gentile', -1, 4);

-- Billing headings of the service items.
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (7, 'Prestazione', -1, 1);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (7, 'Spesa', -1, 2);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (7, 'Fondo', -1, 3);

-- Tariff types: the empty first item stands for hourly pricing.
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (8, '', -1, 1);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (8, 'QTA X IMPORTO', -1, 2);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (8, 'FISSA', -1, 3);

-- Kinds of billing document.
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (9, 'Bozza', -1, 1);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (9, 'Fattura', -1, 2);

-- States of an archived document.
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (6, 'Da elaborare', -1, 1);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (6, 'In lavorazione', -1, 2);
INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (6, 'Archiviato', -1, 3);

-- Version of the data, so the first start runs no upgrade.
INSERT INTO CONF_APPLICATION (NOME, VALORE) VALUES ('Versione', 'V 1.6');

-- The office's single row: letterhead to be filled in, no fund contribution, no withholding tax.
INSERT INTO STUDIO (RAGIONE_SOCIALE, Stampa_Intestazione_Ft, Applica_Cassa, Percentuale_Cassa,
                    Applica_Ra, Percentuale_Ra, Applica_Ra_Cassa, Iva_Per_Cassa)
VALUES ('Studio', 0, 0, NULL, 0, NULL, 0, NULL);
