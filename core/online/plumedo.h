#pragma once

#include "ui/form.h"

namespace Ui {
class WebView;
}

// "Servizi on line": outside web pages shown inside the frame, a child window like any other.
class Plumedo : public Ui::Form {
  Q_OBJECT
 public:
  explicit Plumedo(QWidget *parent = nullptr);

  // The tax-news listing page on the base address of the setting PlumedoAddress, whatever page
  // is passed; without a usable base address, a page saying that it is not configured.
  Q_INVOKABLE void LoadPage(const QString &page, bool show);
  // Navigates to the address given.
  Q_INVOKABLE void assistenza_on_line(const QString &address, bool show);

  Ui::WebView *Browser() const { return browser_; }

  // Path and query of the listing page, below the base address.
  static constexpr const char *kListaPath = "/ecommerce2/lista/lista.php";
  static constexpr const char *kListaQuery = "id_aff=111";

 protected:
  void loadStep() override;

 private:
  Ui::WebView *browser_;
};
