#pragma once

#include <QString>
#include <optional>

// Documents of the office are kept below the archive folder (DirectoryArchivio) and stored as paths
// relative to it, with backslashes between the folders ("Clienti\Rossi\contratto.pdf").
// Every path is resolved (".." and links) and must lie below the archive folder to be accepted.
namespace DAL {

// The archive folder as the office sets it now (DirectoryArchivio, brought up to date when the
// setting can be read again).
QString CartellaArchivio();
// DirectoryArchivio made from that setting, which CartellaArchivio then compares with the office's.
void AdottaImpostazioneArchivio(const QString &impostazione);

// True when the file lies below the archive folder (the folder itself is not below it).
bool IsInArchivio(const QString &percorso);

// The path of a file below the archive folder relative to it, in the stored backslash form;
// the empty text for a path that IsInArchivio refuses.
QString PercorsoArchivio(const QString &percorso);

// The local path of an archived document given its stored relative path, resolved; nothing when
// there is no archive folder or the path would lead outside it.
std::optional<QString> PercorsoCompletoArchivio(const QString &relativo);

// The archive folder setting (Directory_Encyclopedia) of a folder inside the office's working
// folder (the database's folder) is relative to it, so an office copied or moved elsewhere
// keeps its archive. The folder a setting names: a relative one resolved against the working
// folder; an absolute one, or a network path written the Windows way, as written.
QString CartellaArchivioDa(const QString &impostazione);
// The setting for a folder: relative when it lies below the working folder, else as given.
QString ImpostazioneArchivioDi(const QString &cartella);

}  // namespace DAL
