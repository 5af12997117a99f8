#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "report/report.h"
#include "ui/runstate.h"

// The printed draft or invoice: the office letterhead, the client's address, one row per time
// report of the document and the totals block on the document's last page.
//
//   dteBozzeFatture::instance().AppliFilter(fatturaId, clienteId);
//   dtrBozzeFatture::instance().MakeReport(GetEsclusioniCliente(QString::number(clienteId)));
//
// MakeReport closes the billing wizard, refreshes the visible document lists and shows the
// preview modally; it returns when the preview closes.

namespace DAL {
class Recordset;
}

namespace Billing {
// The addressee block of a printed document, from the client's row: the shipping name and
// address, else the client's own name and address, so a client saved without a shipping address
// is never printed without an addressee; the client's VAT number under either.
QString destinatario(const DAL::Recordset &cliente);
// Whether the client has a shipping address or an address of its own. Throws DAL::DbError.
bool haIndirizzo(qint32 cliente);
}  // namespace Billing

// The document and its time reports as a master/detail command.
class dteBozzeFatture : public Report::DataCommand {
 public:
  static dteBozzeFatture &instance();

  QString ComandoSql;
  qint32 ClienteId = 0;
  qint32 FatturaId = 0;

  void AppliFilter(const qint32 &fatturaId, const qint32 &clienteId);
};

class dtrBozzeFatture : public Report::BandedReport {
 public:
  static dtrBozzeFatture &instance();
  dtrBozzeFatture();

  void MakeReport(const Dictionary &esclusioni);
  // MakeReport without the preview and without touching other windows: what the preview shows.
  void Prepara(const Dictionary &esclusioni);

  void SetIntestazioneReportFatture();
  double GetTotalePrestazioni() const;
  double GetTotaleSpese() const;
  double GetTotaleFondi() const;
  double GetImponibileRa(double cassa) const;
  void SetTotali();
  void SetIva(double cassa);
  static QString MyFormat(double value);

  // Format hooks of the detail cells.
  static QString dFormat_Format(const QVariant &v);
  static QString stdPrestazioni_Format(const QVariant &v);
  static QString stdSpese_Format(const QVariant &v);
  static QString stdTFormat_Format(const QVariant &v);

  // Texts of the totals block, written on the document's last page only.
  const QHash<QString, QString> &totali() const { return totali_; }

 private:
  double somma(const QString &condizione) const;
  void rigaIva(int n, const QString &codice, const QString &descrizione, double imponibile, double iva);
  void limitaNote(Report::SectionEvent &e) const;

  Dictionary esclusioni_;
  int numeroRapportini_ = 0;
  QHash<QString, QString> totali_;
  int righeIvaPiede_ = 0;  // VAT rows printed in the report footer
};
