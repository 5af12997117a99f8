/*
 * Each accessor returns a reference to its own function-local static, built on first call and
 * shared by all callers.
 */
#include "dictionaries.h"

Dictionary &Configurazione() {
  static Dictionary d;
  return d;
}
Dictionary &OperatoreCorrente() {
  static Dictionary d;
  return d;
}
Dictionary &Promemoria() {
  static Dictionary d;
  return d;
}
QString &DirectoryArchivio() {
  static QString s;
  return s;
}
double &PercentualeCassa() {
  static double v = 0;
  return v;
}
double &PercentualeRa() {
  static double v = 0;
  return v;
}
