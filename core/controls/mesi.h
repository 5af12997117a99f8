#pragma once

class QComboBox;

// The months of the year, "Gennaio" to "Dicembre", each with its number as the entry's data:
// the month pickers of the analyses and of the room and deadline views.
void riempiMesi(QComboBox *mese);
