#pragma once

class QDateTimeEdit;

// Typing a date or a time from the start of a date or time box writes over what it shows, one
// part after the other: "01:10" typed from the start of "00:00" or "03:45" gives 01:10,
// "05/12/2023" typed over "11/03/2024" gives 05/12/2023.
//
//   auto *edit = new QDateTimeEdit(this);
//   typeOverSections(edit);
//
// Left alone, the box inserts the first digit beside the part's old digits, which it then
// reads as another number, and a separator typed after a part filled up jumps one part too far.
void typeOverSections(QDateTimeEdit *edit);
