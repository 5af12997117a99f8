#pragma once

#include <QString>
#include <optional>

#include "dal/recordset.h"

namespace Report {

class BandedReport;
class Item;

// The office letterhead of the printed reports, from the first row of STUDIO: name; address -
// postcode town (province); "Tel. ..." with " - Fax ..." after it (or after the address line
// when there is no telephone); "eMail ...". Lines are separated by CR LF. Empty when the result
// has no row.
std::optional<QString> composeLetterhead(const DAL::Recordset &studio);

// Writes the letterhead into label "lblStudio" of section "DatiStudio" and lets that label grow
// to show every line. Without a STUDIO row the label keeps its caption. Throws ReportError when
// the report lacks the section or the label, DAL::DbError when the query fails.
void SetIntestazioneReport(BandedReport &report);

// The band SetIntestazioneReport fills: the report header "DatiStudio" of that height holding the
// empty label "lblStudio" at the top, `left` and `width` across, `labelHeight` high.
Item &addLetterheadBand(BandedReport &report, int height, int width, int labelHeight = 570, int left = 0);

}  // namespace Report
