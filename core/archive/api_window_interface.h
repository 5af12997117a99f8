#pragma once

#include <QString>

// Opening files with the program the desktop associates with them.
namespace API_WINDOW_INTERFACE {

// Opens the user manual; on failure shows "Errore Acrobat Reader". True when opened.
bool ApriGuida(const QString &manuale);

// Opens an archived document given its stored relative path. A path that leads outside the
// archive folder, a missing file or a failed opening shows "Errore Apertura File" and opens
// nothing. True when opened.
bool ApriFileCondiviso(const QString &relativo);

}  // namespace API_WINDOW_INTERFACE
