#pragma once

#include <QString>

// Access to the per-user settings of the remote-assistance service, addressed by registry-style
// paths. "HKEY_CURRENT_USER\Software\<organisation>\<application>" names the per-user store of
// that organisation and application; nothing creates a store that does not exist.
namespace FunzRegistry {

inline const QString kChiaveAssistenza =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Orvix srl\\Assistenza Remota");
// What GetRegistryValue gives when the path or the value cannot be read.
inline const QString kErroreChiave = QStringLiteral("Errore - Chiave non trovata");

// A handle (> 0) of the opened path, or -1: unknown root, more than 32 parts, or a path that
// does not exist.
qint32 OpenRegistryPath(const QString &path);
// 0 when the handle was open, -1 otherwise.
qint32 CloseRegistryKey(qint32 handle);
// The value's text, or kErroreChiave.
QString GetRegistryValue(const QString &path, const QString &name);
// Writes the value; -1 (and nothing written) when the path cannot be opened, else the result of
// closing it. A failure of the write itself is not reported.
qint32 SetRegistryValue(const QString &path, const QString &name, const QString &value);

}  // namespace FunzRegistry
