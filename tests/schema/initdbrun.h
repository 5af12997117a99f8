#pragma once

#include <QProcess>
#include <QStringList>

// Runs the init tool with the given arguments and standard input; its exit code, -1 on a crash.
inline int runInitdb(const QStringList &args, const QByteArray &input = {}, QString *errors = nullptr) {
  QProcess p;
  p.start(QStringLiteral(CALVASTO_INITDB), args);
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(300000);
  if (errors) *errors = QString::fromUtf8(p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
