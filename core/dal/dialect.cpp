// Translation of the program's SQL (Jet's dialect) into SQLite's.
//
// The text is tokenized (strings, double-quoted strings, [names], numbers, words, operators)
// and parentheses / braces are nested into groups, so every rewrite works on one level of
// one expression at a time and never looks inside a literal. Each level is rewritten after
// the groups it holds. Rewrites:
//   "text"                  -> 'text' (Jet reads double quotes as a string)
//   True / False            -> -1 / 0
//   @@IDENTITY              -> last_insert_rowid()
//   DISTINCTROW             -> DISTINCT
//   #m/d/yyyy#              -> 'yyyy-mm-dd' (with the time when there is one)
//   Left( Right( IsNull(    -> jet_left( jet_right( jet_isnull( (the names are SQLite keywords)
//   SELECT TOP n ...        -> SELECT ... LIMIT n at the end of that SELECT (a branch of a
//                              UNION becomes SELECT * FROM (... LIMIT n))
//   x >= ANY (SELECT c ...) -> x >= (SELECT MIN(c) ...); > MIN, < and <= MAX, = ANY -> IN
//   NOT operand             -> calv_not(operand) when NOT applies to a bare operand (a column,
//                              a literal, a call, a parenthesised expression that is not a
//                              subquery); NOT IN / EXISTS / LIKE / BETWEEN, IS NOT and NOT of
//                              a comparison stay SQLite's
//   a & b & c               -> calv_concat(a,b,c): & binds below + - * / and above comparisons
//   a + b                   -> calv_add(a,b) unless both are number literals: the function
//                              adds numbers and joins texts, deciding on the values at run
//                              time, since a text column cannot be told from a number here
//   'x' = f(...)            -> 'x' COLLATE NOCASEIT = f(...) when a string literal is compared
//                              with anything but a bare column (a column brings its own
//                              collation; an expression such as Left(...) has none)
//   a / b                   -> a*1.0/b: Jet divides as decimals, SQLite's integers truncate
//   X RIGHT JOIN Y ON c     -> Y LEFT JOIN X ON c (X in parentheses when it is itself a join):
//                              the same rows, but SQLite materialises the whole right side of
//                              a RIGHT JOIN before any index can narrow it. Left as written under
//                              SELECT *, whose column order would change
//   column types of CREATE TABLE and ALTER TABLE ... ADD: Jet's names become the declared
//                              types of the schema (BIT -> BOOLEAN, MEMO -> LONGTEXT, ...), text
//                              columns compare with NOCASEIT, a yes/no column defaults to 0
// Comments are dropped. A command is one statement: text after its closing ";" is refused, as
// are statements that would end or bypass the caller's transaction (COMMIT, ATTACH, ...).
// Everything else passes unchanged, blanks and letter case included.

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <QStringList>
#include <optional>
#include <vector>

#include "clock.h"
#include "dberror.h"
#include "dialect.h"
#include "entryorder.h"
#include "jetvalues.h"
#include "pgtypes.h"

namespace DAL {
namespace {

enum class K {
  Ws,      // blanks
  Word,    // identifier or keyword
  Number,  // numeric literal
  Str,     // string literal, single-quoted
  Name,    // [name] or `name`
  Op,      // operator or punctuation
  Group,   // ( ... ) or { ... }
  Raw,     // rewritten text standing as one operand
  Clause,  // rewritten text standing as a clause (a boundary for expressions)
};

struct Item {
  K kind;
  QString text;   // Group: its opening bracket
  QString close;  // Group: its closing bracket (empty when the text ends inside it)
  std::vector<Item> kids;
};
using Seq = std::vector<Item>;
constexpr size_t npos = static_cast<size_t>(-1);

// The engine the statement being translated is for (set by translateJet for its own thread).
thread_local Engine tTarget = Engine::SQLite;
// Set for a second reading of a statement whose IIf gave values of two types the server would
// not put in one column (a time and a number): both branches then read as text.
thread_local bool tTextBranches = false;
// Set when the translation wrote the clock's reading into the text: such a text holds for now only.
thread_local bool tReadsClock = false;
bool toServer() { return tTarget == Engine::Postgres; }

// ---- Tokens -------------------------------------------------------------------------------

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

[[noreturn]] void unterminated(const QString &sql, const QString &what) {
  throw DbError(0, QStringLiteral("%1 non terminato nell'istruzione SQL").arg(what), sql);
}

// Index of the closing quote of a literal opened at `open`, an inner quote being doubled.
int closingQuote(const QString &s, int open) {
  const QChar q = s[open];
  for (int j = open + 1; j < s.size(); ++j) {
    if (s[j] != q) continue;
    if (j + 1 < s.size() && s[j + 1] == q) {
      ++j;
      continue;
    }
    return j;
  }
  return -1;
}

// Jet's #...# date literal, month first: #5/4/2006#, #5/4/2006 10:30#, #2006-05-04#.
std::optional<QString> jetDateLiteral(const QString &body) {
  QString text = body.trimmed();
  const int blank = text.indexOf(QLatin1Char(' '));
  QString datePart = blank < 0 ? text : text.left(blank);
  const QStringList dmy = datePart.split(QLatin1Char('/'));
  if (dmy.size() == 3) datePart = dmy[1] + QLatin1Char('/') + dmy[0] + QLatin1Char('/') + dmy[2];
  if (blank >= 0) datePart += text.mid(blank);
  QDate d;
  int secs = 0;
  bool hasDate = false, hasTime = false;
  if (!Jet::parseDateTime(datePart, d, secs, &hasDate, &hasTime)) return std::nullopt;
  const QString quoted = QLatin1Char('\'') + Jet::storageText(d, secs, hasDate, hasTime) + QLatin1Char('\'');
  if (!toServer()) return quoted;
  // The server types a literal by its word; a bare quoted text would be text there.
  if (hasDate && !hasTime) return QStringLiteral("DATE ") + quoted;
  if (!hasDate && hasTime) return QStringLiteral("TIME ") + quoted;
  return QStringLiteral("TIMESTAMP ") + quoted;
}

// End of a list of whole numbers ("12, 7,40") starting at `from` and closed by ")" , or -1.
int wholeNumberListEnd(const QString &s, int from) {
  const int n = s.size();
  int i = from;
  bool number = false;  // a number read since the last comma
  while (i < n) {
    const QChar c = s[i];
    if (isAsciiDigit(c)) {
      if (number) return -1;  // two numbers without a comma between them
      while (i < n && isAsciiDigit(s[i])) ++i;
      number = true;
      continue;
    }
    if (c == QLatin1Char(')')) return number ? i : -1;
    if (c == QLatin1Char(',')) {
      if (!number) return -1;
      number = false;
    } else if (!c.isSpace()) {
      return -1;
    }
    ++i;
  }
  return -1;
}

std::vector<Item> tokenize(const QString &s) {
  std::vector<Item> out;
  const int n = s.size();
  int i = 0;
  auto push = [&out](K kind, const QString &text) { out.push_back(Item{kind, text, QString(), {}}); };
  // The word before the last bracket opened: "IN" when a list of values follows.
  const auto afterIn = [&out] {
    size_t k = out.size() - 1;  // the "(" just pushed
    while (k > 0 && out[k - 1].kind == K::Ws) --k;
    return k > 0 && out[k - 1].kind == K::Word && out[k - 1].text.compare(QLatin1String("IN"), Qt::CaseInsensitive) == 0;
  };
  while (i < n) {
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      // A comment stands as a blank, so the words around it stay apart.
      const int eol = s.indexOf(QLatin1Char('\n'), i);
      push(K::Ws, QStringLiteral(" "));
      i = eol < 0 ? n : eol;
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      const int close = s.indexOf(QLatin1String("*/"), i + 2);
      push(K::Ws, QStringLiteral(" "));
      i = close < 0 ? n : close + 2;  // open to the end of the text, as the engine reads it
    } else if (c.isSpace()) {
      int j = i;
      while (j < n && s[j].isSpace()) ++j;
      push(K::Ws, s.mid(i, j - i));
      i = j;
    } else if (c == QLatin1Char('\'')) {
      const int j = closingQuote(s, i);
      if (j < 0) unterminated(s, QStringLiteral("Testo tra apici"));
      push(K::Str, s.mid(i, j + 1 - i));
      i = j + 1;
    } else if (c == QLatin1Char('"')) {
      const int j = closingQuote(s, i);
      if (j < 0) unterminated(s, QStringLiteral("Testo tra virgolette"));
      QString body = s.mid(i + 1, j - i - 1);
      body.replace(QLatin1String("\"\""), QLatin1String("\""));
      body.replace(QLatin1String("'"), QLatin1String("''"));
      push(K::Str, QLatin1Char('\'') + body + QLatin1Char('\''));
      i = j + 1;
    } else if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
      const int j = s.indexOf(c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`'), i + 1);
      if (j < 0) unterminated(s, QStringLiteral("Nome tra parentesi quadre"));
      push(K::Name, s.mid(i, j + 1 - i));
      i = j + 1;
    } else if (c == QLatin1Char('#')) {
      const int j = s.indexOf(QLatin1Char('#'), i + 1);
      std::optional<QString> lit;
      if (j > i + 1 && j - i < 40) lit = jetDateLiteral(s.mid(i + 1, j - i - 1));
      if (lit) {
        push(toServer() ? K::Raw : K::Str, *lit);
        i = j + 1;
      } else {
        push(K::Op, QString(c));
        ++i;
      }
    } else if (isAsciiDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isAsciiDigit(s[i + 1]))) {
      int j = i;
      while (j < n && isAsciiDigit(s[j])) ++j;
      if (j < n && s[j] == QLatin1Char('.')) {
        ++j;
        while (j < n && isAsciiDigit(s[j])) ++j;
      }
      if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
        int k = j + 1;
        if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
        if (k < n && isAsciiDigit(s[k])) {
          j = k;
          while (j < n && isAsciiDigit(s[j])) ++j;
        }
      }
      push(K::Number, s.mid(i, j - i));
      i = j;
    } else if (isWordStart(c) || (c == QLatin1Char('@') && i + 1 < n &&
                                  (s[i + 1] == QLatin1Char('@') || isWordStart(s[i + 1])))) {
      int j = i + 1;
      while (j < n && s[j] == QLatin1Char('@')) ++j;
      while (j < n && isWordChar(s[j])) ++j;
      push(K::Word, s.mid(i, j - i));
      i = j;
    } else {
      static const char *const twoChar[] = {"<=", ">=", "<>", "!=", "==", "||", "<<", ">>"};
      QString op(c);
      if (i + 1 < n)
        for (const char *t : twoChar)
          if (s[i] == QLatin1Char(t[0]) && s[i + 1] == QLatin1Char(t[1])) op = QString::fromLatin1(t, 2);
      push(K::Op, op);
      i += static_cast<int>(op.size());
      // The keys ticked in a list (thousands of them) stand as one operand: nothing in such a list
      // is rewritten, and one item each would make the translation the slowest part of a read.
      if (op == QLatin1String("(") && afterIn()) {
        const int end = wholeNumberListEnd(s, i);
        if (end > i) {
          push(K::Raw, s.mid(i, end - i));
          i = end;
        }
      }
    }
  }
  return out;
}

// Deeper nesting is refused before it can exhaust the stack; the engine itself stops far
// earlier.
constexpr int kMaxNesting = 1000;

// Nests the tokens from `i` up to the closing bracket `close` (or the end of the text).
Seq nest(const std::vector<Item> &flat, size_t &i, const QString &close, bool &closed, int depth = 0) {
  Seq seq;
  closed = false;
  while (i < flat.size()) {
    const Item &t = flat[i++];
    if (t.kind == K::Op && !close.isEmpty() && t.text == close) {
      closed = true;
      return seq;
    }
    if (t.kind == K::Op && (t.text == QLatin1String("(") || t.text == QLatin1String("{"))) {
      if (depth >= kMaxNesting)
        throw DbError(0, QStringLiteral("Istruzione SQL troppo annidata: più di %1 livelli di parentesi")
                             .arg(kMaxNesting));
      const QString want = t.text == QLatin1String("(") ? QStringLiteral(")") : QStringLiteral("}");
      Item g{K::Group, t.text, QString(), {}};
      bool groupClosed = false;
      g.kids = nest(flat, i, want, groupClosed, depth + 1);
      if (groupClosed) g.close = want;
      seq.push_back(std::move(g));
      continue;
    }
    seq.push_back(t);
  }
  return seq;
}

// ---- Rendering ----------------------------------------------------------------------------

void renderInto(QString &out, const Seq &seq, size_t from, size_t to);

void renderItem(QString &out, const Item &it) {
  if (it.kind == K::Group) {
    out += it.text;
    renderInto(out, it.kids, 0, it.kids.size());
    out += it.close;
    return;
  }
  // "--" would open an SQLite comment where Jet meant minus minus.
  if (it.kind == K::Op && it.text.startsWith(QLatin1Char('-')) && out.endsWith(QLatin1Char('-')))
    out += QLatin1Char(' ');
  out += it.text;
}

void renderInto(QString &out, const Seq &seq, size_t from, size_t to) {
  for (size_t i = from; i < to && i < seq.size(); ++i) renderItem(out, seq[i]);
}

QString render(const Seq &seq, size_t from, size_t to) {
  QString out;
  renderInto(out, seq, from, to);
  return out;
}

// ---- Classification -----------------------------------------------------------------------

bool isWord(const Item &it, const char *w) {
  return it.kind == K::Word && it.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}
bool isOp(const Item &it, const char *op) { return it.kind == K::Op && it.text == QLatin1String(op); }

// Words that end an expression: clauses, logical and set operators, join words.
const QSet<QString> &clauseWords() {
  static const QSet<QString> words = [] {
    QSet<QString> w;
    for (const char *k :
         {"SELECT",     "FROM",     "WHERE",       "AND",       "OR",        "XOR",     "NOT",
          "ON",         "AS",       "BY",          "ORDER",     "GROUP",     "HAVING",  "UNION",
          "ALL",        "DISTINCT", "DISTINCTROW", "SET",       "VALUES",    "INTO",    "INSERT",
          "UPDATE",     "DELETE",   "JOIN",        "INNER",     "LEFT",      "RIGHT",   "OUTER",
          "FULL",       "CROSS",    "NATURAL",     "USING",     "IN",        "IS",      "LIKE",
          "GLOB",       "REGEXP",   "MATCH",       "ESCAPE",    "BETWEEN",   "EXISTS",  "CASE",
          "WHEN",       "THEN",     "ELSE",        "END",       "LIMIT",     "OFFSET",  "ASC",
          "DESC",       "TOP",      "PERCENT",     "INTERSECT", "EXCEPT",    "COLLATE", "ANY",
          "SOME",       "CREATE",   "ALTER",       "DROP",      "TABLE",     "INDEX",   "VIEW",
          "TRIGGER",    "PRIMARY",  "KEY",         "DEFAULT",   "UNIQUE",    "CHECK",   "REFERENCES",
          "CONSTRAINT", "ADD",      "COLUMN",      "WITH",      "RETURNING", "MOD"})
      w.insert(QString::fromLatin1(k));
    return w;
  }();
  return words;
}

bool isClauseWord(const Item &it) { return it.kind == K::Word && clauseWords().contains(it.text.toUpper()); }

bool isComparison(const Item &it) {
  if (it.kind != K::Op) return false;
  static const QSet<QString> ops = {QStringLiteral("="),  QStringLiteral("=="), QStringLiteral("<>"),
                                    QStringLiteral("!="), QStringLiteral("<"),  QStringLiteral(">"),
                                    QStringLiteral("<="), QStringLiteral(">=")};
  return ops.contains(it.text);
}

// Where one expression ends and the next begins.
bool isBoundary(const Item &it) {
  if (it.kind == K::Clause || isClauseWord(it) || isComparison(it)) return true;
  return it.kind == K::Op && (it.text == QLatin1String(",") || it.text == QLatin1String(";") ||
                              it.text == QLatin1String(")") || it.text == QLatin1String("}"));
}

bool isSubquery(const Item &g) {
  if (g.kind != K::Group) return false;
  for (const Item &k : g.kids) {
    if (k.kind == K::Ws) continue;
    return isWord(k, "SELECT") || (k.kind == K::Clause && k.text.startsWith(QLatin1String("SELECT")));
  }
  return false;
}

size_t nextNonWs(const Seq &seq, size_t i) {
  while (i < seq.size() && seq[i].kind == K::Ws) ++i;
  return i;
}
size_t prevNonWs(const Seq &seq, size_t i) {  // before i; npos when none
  while (i > 0) {
    --i;
    if (seq[i].kind != K::Ws) return i;
  }
  return npos;
}

Item raw(const QString &text) { return Item{K::Raw, text, QString(), {}}; }
Item clause(const QString &text) { return Item{K::Clause, text, QString(), {}}; }

void replaceRange(Seq &seq, size_t from, size_t to, Item with) {
  seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(from), seq.begin() + static_cast<std::ptrdiff_t>(to));
  seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(from), std::move(with));
}

// ---- Word rewrites ------------------------------------------------------------------------

size_t operandEnd(const Seq &seq, size_t j);
void truthPass(Seq &seq, bool condition);
void trimRange(const Seq &seq, size_t &a, size_t &b);

// A call's arguments, split at the commas of its own level.
std::vector<Seq> callArguments(const Item &group) {
  std::vector<Seq> args(1);
  for (const Item &k : group.kids) {
    if (isOp(k, ","))
      args.emplace_back();
    else
      args.back().push_back(k);
  }
  return args;
}

QString renderAll(const Seq &seq) { return render(seq, 0, seq.size()); }

// Calls the server has no function of that name for, or whose name it reads otherwise: the
// word at `i`, its argument group at `g`. True when rewritten (one Raw item at `i`).
bool rewriteServerCall(Seq &seq, size_t i, size_t g, const QString &name) {
  const Item &group = seq[g];
  const bool noArgs = nextNonWs(group.kids, 0) >= group.kids.size();
  QString text;
  if (noArgs && name == QLatin1String("DATE")) {
    // The program's clock, not the server's: tests and every desk read the same day.
    tReadsClock = true;
    text = QStringLiteral("DATE '") + Jet::dateText(Clock::today()) + QLatin1Char('\'');
  } else if (noArgs && name == QLatin1String("NOW")) {
    tReadsClock = true;
    text = QStringLiteral("TIMESTAMP '") + Jet::dateTimeText(Clock::now()) + QLatin1Char('\'');
  } else if (noArgs && name == QLatin1String("TIME")) {
    tReadsClock = true;
    text = QStringLiteral("TIME '") + Jet::timeText(Clock::now().time()) + QLatin1Char('\'');
  } else if (noArgs && name == QLatin1String("IN")) {
    // An empty list, which the server's grammar refuses: nothing is in it, everything is not.
    const size_t before = prevNonWs(seq, i);
    if (before != npos && isWord(seq[before], "NOT")) {
      replaceRange(seq, before, g + 1, raw(QStringLiteral("<> ALL ('{}')")));
      return true;
    }
    text = QStringLiteral("= ANY ('{}')");
  } else if (name == QLatin1String("ISNULL")) {
    text = QStringLiteral("(CASE WHEN (") + renderAll(group.kids) + QStringLiteral(") IS NULL THEN -1 ELSE 0 END)");
  } else if (name == QLatin1String("IIF")) {
    std::vector<Seq> args = callArguments(group);
    if (args.size() != 3) return false;  // left for the server to reject
    truthPass(args[0], true);
    // Jet's IIf may give a number on one side and a text on the other; the server's CASE wants
    // one type: a number written on one side goes untyped, to be read as the other side's type.
    auto numberOnly = [](const Seq &arg) {
      size_t a = 0, b = arg.size();
      trimRange(arg, a, b);
      return b == a + 1 && arg[a].kind == K::Number;
    };
    for (int side : {1, 2}) {
      if (!numberOnly(args[side]) || numberOnly(args[3 - side])) continue;
      for (Item &it : args[side])
        if (it.kind == K::Number) it = Item{K::Str, QLatin1Char('\'') + it.text + QLatin1Char('\''), QString(), {}};
    }
    const auto branch = [](const Seq &arg) {
      return tTextBranches ? QStringLiteral("(") + renderAll(arg) + QStringLiteral(")::text") : renderAll(arg);
    };
    text = QStringLiteral("(CASE WHEN ") + renderAll(args[0]) + QStringLiteral(" THEN ") + branch(args[1]) +
           QStringLiteral(" ELSE ") + branch(args[2]) + QStringLiteral(" END)");
  } else if (name == QLatin1String("FORMAT") || name == QLatin1String("ROUND")) {
    // The server's own format() and round() would win over ours for some argument types.
    seq[i].text = QStringLiteral("calv_") + name.toLower();
    return false;
  } else {
    return false;
  }
  replaceRange(seq, i, g + 1, raw(text));
  return true;
}

void rewriteWords(Seq &seq) {
  for (size_t i = 0; i < seq.size(); ++i) {
    Item &it = seq[i];
    if (it.kind != K::Word) continue;
    const QString u = it.text.toUpper();
    const size_t next = nextNonWs(seq, i + 1);
    const bool call = next < seq.size() && seq[next].kind == K::Group && seq[next].text == QLatin1String("(");
    if (u == QLatin1String("TRUE") || u == QLatin1String("FALSE")) {
      const size_t prev = prevNonWs(seq, i);
      const bool qualified =
          (prev != npos && isOp(seq[prev], ".")) || (next < seq.size() && isOp(seq[next], "."));
      if (!qualified && !call) it = Item{K::Number, u == QLatin1String("TRUE") ? "-1" : "0", QString(), {}};
    } else if (u == QLatin1String("@@IDENTITY")) {
      it = raw(toServer() ? QStringLiteral("lastval()") : QStringLiteral("last_insert_rowid()"));
    } else if (call && toServer() && rewriteServerCall(seq, i, next, u)) {
      continue;
    } else if (u == QLatin1String("DISTINCTROW")) {
      it.text = QStringLiteral("DISTINCT");
    } else if (call && u == QLatin1String("LEFT")) {
      it.text = QStringLiteral("jet_left");
    } else if (call && u == QLatin1String("RIGHT")) {
      it.text = QStringLiteral("jet_right");
    } else if (call && u == QLatin1String("ISNULL")) {
      it.text = QStringLiteral("jet_isnull");
    }
  }
}

// ---- ANY ----------------------------------------------------------------------------------

// SELECT c FROM ... -> SELECT fn(c) FROM ... (a single column only).
bool aggregateSelectList(Seq &kids, const QString &fn) {
  size_t a = nextNonWs(kids, 0);
  if (a >= kids.size() || !isWord(kids[a], "SELECT")) return false;
  size_t b = nextNonWs(kids, a + 1);
  if (b < kids.size() && (isWord(kids[b], "DISTINCT") || isWord(kids[b], "ALL"))) b = nextNonWs(kids, b + 1);
  size_t f = b;
  while (f < kids.size() && !isWord(kids[f], "FROM")) {
    if (isOp(kids[f], ",")) return false;
    ++f;
  }
  if (f >= kids.size()) return false;
  size_t e = f;
  while (e > b && kids[e - 1].kind == K::Ws) --e;
  if (e <= b) return false;
  replaceRange(kids, b, e, raw(fn + QLatin1Char('(') + render(kids, b, e) + QLatin1Char(')')));
  return true;
}

void rewriteAny(Seq &seq) {
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isWord(seq[i], "ANY") && !isWord(seq[i], "SOME")) continue;
    const size_t p = prevNonWs(seq, i);
    const size_t g = nextNonWs(seq, i + 1);
    if (p == npos || !isComparison(seq[p]) || g >= seq.size() || !isSubquery(seq[g])) continue;
    const QString op = seq[p].text;
    // ANY goes, with the blanks after it.
    auto dropAny = [&seq, i, g] {
      seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i), seq.begin() + static_cast<std::ptrdiff_t>(g));
    };
    if (op == QLatin1String("=") || op == QLatin1String("==")) {
      seq[p] = Item{K::Word, QStringLiteral("IN"), QString(), {}};
      dropAny();
      if (p == 0 || seq[p - 1].kind != K::Ws)
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(p),
                   Item{K::Ws, QStringLiteral(" "), QString(), {}});
      continue;
    }
    QString fn;
    if (op == QLatin1String(">") || op == QLatin1String(">=")) fn = QStringLiteral("MIN");
    if (op == QLatin1String("<") || op == QLatin1String("<=")) fn = QStringLiteral("MAX");
    if (fn.isEmpty() || !aggregateSelectList(seq[g].kids, fn)) continue;  // left for the engine to reject
    dropAny();
  }
}

// ---- TOP ----------------------------------------------------------------------------------

bool isCompoundWord(const Item &it) {
  return isWord(it, "UNION") || isWord(it, "INTERSECT") || isWord(it, "EXCEPT");
}

// Puts LIMIT n at the end of the SELECT starting at `select`.
void addLimit(Seq &seq, size_t select, const QString &count) {
  size_t start = select, end = select;
  while (start > 0 && !isOp(seq[start - 1], ";")) --start;
  while (end < seq.size() && !isOp(seq[end], ";")) ++end;
  size_t nextCompound = npos;
  bool compound = false;
  for (size_t i = start; i < end; ++i) {
    if (!isCompoundWord(seq[i])) continue;
    compound = true;
    if (i > select && nextCompound == npos) nextCompound = i;
  }
  if (!compound) {
    size_t at = end;
    while (at > select && seq[at - 1].kind == K::Ws) --at;
    seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(at), clause(QStringLiteral(" LIMIT ") + count));
    return;
  }
  // A branch of a compound cannot carry its own LIMIT in SQLite: make it a subquery. The
  // last branch's ORDER BY sorts the whole compound and stays outside.
  size_t branchEnd = nextCompound == npos ? end : nextCompound;
  if (nextCompound == npos)
    for (size_t i = select; i < branchEnd; ++i)
      if (isWord(seq[i], "ORDER")) {
        branchEnd = i;
        break;
      }
  while (branchEnd > select && seq[branchEnd - 1].kind == K::Ws) --branchEnd;
  // The server wants a name for a subquery in FROM.
  seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(branchEnd),
             clause(QStringLiteral(" LIMIT ") + count + (toServer() ? ") AS calv_top" : ")")));
  seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(select), clause(QStringLiteral("SELECT * FROM (")));
}

void rewriteTop(Seq &seq) {
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isWord(seq[i], "SELECT")) continue;
    size_t j = nextNonWs(seq, i + 1);
    if (j < seq.size() && (isWord(seq[j], "DISTINCT") || isWord(seq[j], "ALL"))) j = nextNonWs(seq, j + 1);
    if (j >= seq.size() || !isWord(seq[j], "TOP")) continue;
    const size_t k = nextNonWs(seq, j + 1);
    if (k >= seq.size() || seq[k].kind != K::Number) continue;
    const size_t after = nextNonWs(seq, k + 1);
    if (after < seq.size() && isWord(seq[after], "PERCENT")) continue;  // no SQLite form: left as written
    const QString count = seq[k].text;
    seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(j), seq.begin() + static_cast<std::ptrdiff_t>(after));
    addLimit(seq, i, count);
    ++i;  // past the SELECT (a clause may have been put before it)
  }
}

// ---- NOT ----------------------------------------------------------------------------------

// End of a bare operand starting at j (column, literal, call, parenthesised expression), or 0.
size_t operandEnd(const Seq &seq, size_t j) {
  if (j >= seq.size()) return 0;
  const Item &it = seq[j];
  switch (it.kind) {
    case K::Number:
    case K::Str:
    case K::Raw: return j + 1;
    case K::Group: return it.text == QLatin1String("(") && !isSubquery(it) ? j + 1 : 0;
    case K::Word:
      if (isClauseWord(it) || isWord(it, "NULL")) return 0;
      [[fallthrough]];
    case K::Name: {
      size_t e = j + 1;
      while (e + 1 < seq.size() && isOp(seq[e], ".") &&
             (seq[e + 1].kind == K::Word || seq[e + 1].kind == K::Name))
        e += 2;
      const size_t g = nextNonWs(seq, e);
      if (e == j + 1 && it.kind == K::Word && g < seq.size() && seq[g].kind == K::Group &&
          seq[g].text == QLatin1String("("))
        return g + 1;
      return e;
    }
    default: return 0;
  }
}

bool endsOperand(const Seq &seq, size_t t) {
  if (t >= seq.size()) return true;
  const Item &it = seq[t];
  if (it.kind == K::Clause) return true;
  if (isOp(it, ",") || isOp(it, ";")) return true;
  static const QSet<QString> words = [] {
    QSet<QString> w;
    for (const char *k : {"AND",       "OR",     "XOR",    "WHERE", "ORDER",   "GROUP", "HAVING", "UNION",
                          "INTERSECT", "EXCEPT", "THEN",   "ELSE",  "END",     "WHEN",  "FROM",   "LIMIT",
                          "AS",        "INTO",   "VALUES", "SET",   "ON",      "INNER", "LEFT",   "RIGHT",
                          "FULL",      "CROSS",  "JOIN",   "OUTER", "NATURAL", "ASC",   "DESC"})
      w.insert(QString::fromLatin1(k));
    return w;
  }();
  return it.kind == K::Word && words.contains(it.text.toUpper());
}

void rewriteNot(Seq &seq) {
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isWord(seq[i], "NOT")) continue;
    const size_t p = prevNonWs(seq, i);
    if (p != npos && isWord(seq[p], "IS")) continue;
    const size_t j = nextNonWs(seq, i + 1);
    const size_t k = operandEnd(seq, j);
    if (k == 0 || !endsOperand(seq, nextNonWs(seq, k))) continue;
    // On the server a parenthesised condition inside must read as one: its bare tests too.
    if (toServer() && seq[j].kind == K::Group) truthPass(seq[j].kids, true);
    replaceRange(seq, i, k, raw(QStringLiteral("calv_not(") + render(seq, j, k) + QLatin1Char(')')));
  }
}

// ---- & and + ------------------------------------------------------------------------------

bool endsValue(const Item &it) {
  switch (it.kind) {
    case K::Number:
    case K::Str:
    case K::Name:
    case K::Group:
    case K::Raw: return true;
    case K::Word: return !isClauseWord(it);
    default: return false;
  }
}

void trimRange(const Seq &seq, size_t &a, size_t &b) {
  while (a < b && seq[a].kind == K::Ws) ++a;
  while (b > a && seq[b - 1].kind == K::Ws) --b;
}

bool isNumberLiteral(const Seq &seq, size_t a, size_t b) { return b == a + 1 && seq[a].kind == K::Number; }

// Additive chain [a, b) with every + routed through calv_add; nullopt when it holds no +.
std::optional<QString> rewriteAdditions(const Seq &seq, size_t a, size_t b) {
  // The server adds numbers and dates itself and joins texts with its own + (text, text).
  if (toServer()) return std::nullopt;
  std::vector<size_t> ops;
  bool plus = false;
  for (size_t x = a; x < b; ++x) {
    if (!isOp(seq[x], "+") && !isOp(seq[x], "-")) continue;
    size_t prev = x;
    while (prev > a && seq[prev - 1].kind == K::Ws) --prev;
    if (prev == a || !endsValue(seq[prev - 1])) continue;  // a sign, not an operator
    ops.push_back(x);
    plus = plus || isOp(seq[x], "+");
  }
  if (!plus) return std::nullopt;
  size_t ts = a, te = ops[0];
  trimRange(seq, ts, te);
  if (ts == te) return std::nullopt;
  QString acc = render(seq, ts, te);
  bool accNumber = isNumberLiteral(seq, ts, te);
  size_t accEnd = te;
  for (size_t k = 0; k < ops.size(); ++k) {
    size_t s = ops[k] + 1, e = k + 1 < ops.size() ? ops[k + 1] : b;
    trimRange(seq, s, e);
    if (s == e) return std::nullopt;
    const bool termNumber = isNumberLiteral(seq, s, e);
    if (isOp(seq[ops[k]], "+") && !(accNumber && termNumber))
      acc = QStringLiteral("calv_add(") + acc + QLatin1Char(',') + render(seq, s, e) + QLatin1Char(')');
    else
      acc += render(seq, accEnd, e);
    accNumber = false;
    accEnd = e;
  }
  return acc;
}

// Rewrites the expression [from, to); returns the new end of the range.
size_t rewriteExpression(Seq &seq, size_t from, size_t to) {
  size_t a = from, b = to;
  trimRange(seq, a, b);
  if (a >= b) return to;
  std::vector<std::pair<size_t, size_t>> operands;
  size_t start = a;
  for (size_t x = a; x < b; ++x)
    if (isOp(seq[x], "&")) {
      operands.emplace_back(start, x);
      start = x + 1;
    }
  operands.emplace_back(start, b);
  QString text;
  if (operands.size() > 1) {
    QStringList parts;
    for (auto [s, e] : operands) {
      trimRange(seq, s, e);
      if (s == e) return to;  // a dangling &: left for the engine to reject
      const auto sum = rewriteAdditions(seq, s, e);
      QString part = sum ? *sum : render(seq, s, e);
      // The server's function takes texts: a date, a time or a number becomes its text form.
      if (toServer() && !(e == s + 1 && seq[s].kind == K::Str))
        part = QLatin1Char('(') + part + QStringLiteral(")::text");
      parts << part;
    }
    text = QStringLiteral("calv_concat(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
  } else {
    const auto sum = rewriteAdditions(seq, a, b);
    if (!sum) return to;
    text = *sum;
  }
  replaceRange(seq, a, b, raw(text));
  return to - (b - a) + 1;
}

bool isBareColumn(const Seq &seq, size_t a, size_t b) {
  if (a >= b) return false;
  for (size_t i = a; i < b; ++i) {
    const bool wantName = (i - a) % 2 == 0;
    if (wantName && !(seq[i].kind == K::Name || (seq[i].kind == K::Word && !isClauseWord(seq[i]))))
      return false;
    if (!wantName && !isOp(seq[i], ".")) return false;
  }
  return (b - a) % 2 == 1;
}

// A string literal compared with an expression takes the text collation the columns have.
void collateLiterals(Seq &seq) {
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isComparison(seq[i])) continue;
    size_t la = i, rb = i + 1;
    while (la > 0 && !isBoundary(seq[la - 1])) --la;
    while (rb < seq.size() && !isBoundary(seq[rb])) ++rb;
    size_t lb = i, ra = i + 1;
    trimRange(seq, la, lb);
    trimRange(seq, ra, rb);
    if (la == lb || ra == rb) continue;
    const bool leftLit = lb == la + 1 && seq[la].kind == K::Str;
    const bool rightLit = rb == ra + 1 && seq[ra].kind == K::Str;
    // On the server a collation makes the literal a text: a date or a number compared with a
    // date or a number expression would then fail. Without letters there is no case to ignore.
    auto wantsCollation = [&seq](size_t lit) {
      if (!toServer()) return true;
      const QString &t = seq[lit].text;
      return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isLetter(); });
    };
    const QString collate = toServer() ? QStringLiteral(" COLLATE calv_ci") : QStringLiteral(" COLLATE NOCASEIT");
    if (leftLit && !isBareColumn(seq, ra, rb) && wantsCollation(la))
      seq[la].text += collate;
    else if (rightLit && !isBareColumn(seq, la, lb) && wantsCollation(ra))
      seq[ra].text += collate;
  }
}

// The server's case- and accent-blind collation refuses LIKE: both sides are folded the way
// the file's collation folds them and matched by code point, with no escape character unless
// the statement names one (Jet has none; the server's default is the backslash).
void rewriteLike(Seq &seq) {
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isWord(seq[i], "LIKE")) continue;
    size_t ra = i + 1, rb = ra;
    while (rb < seq.size() && !isBoundary(seq[rb])) ++rb;
    trimRange(seq, ra, rb);
    size_t la = i, lb = i;
    const size_t p = prevNonWs(seq, i);
    if (p != npos && isWord(seq[p], "NOT")) la = lb = p;
    while (la > 0 && !isBoundary(seq[la - 1])) --la;
    trimRange(seq, la, lb);
    if (la == lb || ra == rb) continue;  // left for the server to reject
    const size_t after = nextNonWs(seq, rb);
    const bool escape = after < seq.size() && isWord(seq[after], "ESCAPE");
    QString right = QStringLiteral("calv_fold(") + render(seq, ra, rb) + QStringLiteral(") COLLATE \"C\"");
    if (!escape) right += QStringLiteral(" ESCAPE ''");
    replaceRange(seq, ra, rb, raw(right));
    replaceRange(seq, la, lb, raw(QStringLiteral("calv_fold(") + render(seq, la, lb) + QStringLiteral(") COLLATE \"C\"")));
    i -= lb - la - 1;  // the LIKE itself, now that the left side is one item
  }
}

void rewriteOperators(Seq &seq) {
  size_t s = 0;
  while (s < seq.size()) {
    size_t e = s;
    while (e < seq.size() && !isBoundary(seq[e])) ++e;
    e = rewriteExpression(seq, s, e);
    s = e + 1;
  }
  collateLiterals(seq);
  if (toServer()) rewriteLike(seq);
}

// ---- Division ---------------------------------------------------------------------------

// Jet's / always gives a decimal; SQLite's truncates two integers. a/b -> a*1.0/b: * and / share
// one precedence and bind from the left, so the whole left operand becomes a decimal.
void rewriteDivision(Seq &seq) {
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isOp(seq[i], "/")) continue;
    // On the server 1.0 is an exact numeric, whose quotients carry other digits than a double's.
    seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i),
               {Item{K::Op, QStringLiteral("*"), QString(), {}},
                toServer() ? raw(QStringLiteral("1::float8")) : Item{K::Number, QStringLiteral("1.0"), QString(), {}}});
    i += 2;
  }
}

// ---- Column types -------------------------------------------------------------------------

// Jet's type names in DDL, as the schema declares the same kinds (the data layer reads the
// declared type to keep stored values in their one form and to type results).
enum class ColumnKind { Other, YesNo, Counter, Text };
struct JetType {
  const char *name;
  const char *declared;  // nullptr: the name stays
  ColumnKind kind;
};
constexpr JetType kJetTypes[] = {
    {"BIT", "BOOLEAN", ColumnKind::YesNo},       {"YESNO", "BOOLEAN", ColumnKind::YesNo},
    {"LOGICAL", "BOOLEAN", ColumnKind::YesNo},   {"BOOLEAN", nullptr, ColumnKind::YesNo},
    {"COUNTER", "INTEGER", ColumnKind::Counter}, {"LONG", "INTEGER", ColumnKind::Other},
    {"SHORT", "SMALLINT", ColumnKind::Other},    {"BYTE", "SMALLINT", ColumnKind::Other},
    {"SINGLE", "DOUBLE", ColumnKind::Other},     {"CURRENCY", "DOUBLE", ColumnKind::Other},
    {"MEMO", "LONGTEXT", ColumnKind::Text},      {"LONGTEXT", nullptr, ColumnKind::Text},
    {"TEXT", nullptr, ColumnKind::Text},         {"VARCHAR", nullptr, ColumnKind::Text},
    {"CHAR", nullptr, ColumnKind::Text},
};

const JetType *jetType(const Item &it) {
  if (it.kind != K::Word) return nullptr;
  for (const JetType &t : kJetTypes)
    if (isWord(it, t.name)) return &t;
  return nullptr;
}

size_t findWord(const Seq &seq, size_t from, size_t to, const char *w) {
  for (size_t i = from; i < to; ++i)
    if (isWord(seq[i], w)) return i;
  return npos;
}

// The server's form of a column definition's type, from `typeAt` to `b`: the schema's types as
// the schema generator makes them (a yes/no column defaults to No, as on the file).
void serverColumnDef(Seq &seq, size_t typeAt, size_t b, bool autoKey) {
  if (seq[typeAt].kind != K::Word) return;
  const JetType *jet = jetType(seq[typeAt]);
  const QString declared = jet && jet->declared ? QString::fromLatin1(jet->declared) : seq[typeAt].text;
  const ColumnKind kind = jet ? jet->kind : ColumnKind::Other;
  QString type = postgresColumnType(declared);
  if (type == declared && kind != ColumnKind::Counter) return;  // not a type of ours
  size_t typeEnd = typeAt + 1;  // past the size, which the server's types do without
  const size_t size = nextNonWs(seq, typeEnd);
  if (size < b && seq[size].kind == K::Group && seq[size].text == QLatin1String("(")) typeEnd = size + 1;
  const size_t autoWord = findWord(seq, typeEnd, b, "AUTOINCREMENT");
  const size_t primary = findWord(seq, typeEnd, b, "PRIMARY");
  if (autoWord != npos) {
    seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(autoWord));
    --b;
  }
  if (kind == ColumnKind::Counter || autoWord != npos) {
    if (primary != npos)
      type = QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY");
    else if (autoKey || autoWord != npos)
      type = postgresAutoKey();
    else
      type = QStringLiteral("integer");
  }
  if (kind == ColumnKind::Text && findWord(seq, typeEnd, b, "COLLATE") != npos) type = QStringLiteral("text");
  if (postgresColumnType(QStringLiteral("BOOLEAN")) == type && findWord(seq, typeEnd, b, "DEFAULT") == npos)
    type += QStringLiteral(" DEFAULT 0");
  replaceRange(seq, typeAt, typeEnd, raw(type));
}

// One column definition in [a, b): name, type, constraints. `autoKey`: a counter column without
// a key of its own becomes the table's automatic key.
void rewriteColumnDef(Seq &seq, size_t a, size_t b, bool autoKey) {
  const size_t name = nextNonWs(seq, a);
  if (name >= b) return;
  for (const char *w : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
    if (isWord(seq[name], w)) return;  // a table constraint
  const size_t typeAt = nextNonWs(seq, name + 1);
  if (typeAt >= b) return;
  if (toServer()) return serverColumnDef(seq, typeAt, b, autoKey);
  const JetType *type = jetType(seq[typeAt]);
  if (!type) return;
  size_t typeEnd = typeAt + 1;  // past the size, when one is written
  const size_t size = nextNonWs(seq, typeEnd);
  if (size < b && seq[size].kind == K::Group && seq[size].text == QLatin1String("(")) typeEnd = size + 1;
  QString extra;
  switch (type->kind) {
    case ColumnKind::Text:
      if (findWord(seq, typeEnd, b, "COLLATE") == npos) extra = QStringLiteral(" COLLATE NOCASEIT");
      break;
    case ColumnKind::YesNo:
      // Jet's yes/no is never empty: rows already there read as No.
      if (findWord(seq, typeEnd, b, "DEFAULT") == npos) extra = QStringLiteral(" DEFAULT 0");
      break;
    case ColumnKind::Counter: {
      const size_t primary = findWord(seq, typeEnd, b, "PRIMARY");
      const size_t key = primary == npos ? npos : findWord(seq, primary, b, "KEY");
      if (findWord(seq, typeEnd, b, "AUTOINCREMENT") != npos) break;
      if (key != npos)
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(key + 1), raw(QStringLiteral(" AUTOINCREMENT")));
      else if (autoKey)
        extra = QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
      // The engine's automatic key must be declared exactly INTEGER: a seed "(1,1)" goes.
      seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(typeAt + 1),
                seq.begin() + static_cast<std::ptrdiff_t>(typeEnd));
      typeEnd = typeAt + 1;
      break;
    }
    case ColumnKind::Other: break;
  }
  if (!extra.isEmpty()) seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(typeEnd), raw(extra));
  if (type->declared) seq[typeAt].text = QString::fromLatin1(type->declared);
}

// CREATE [TEMP] TABLE t (definitions) and ALTER TABLE t ADD [COLUMN] definition.
void rewriteColumnTypes(Seq &seq) {
  const size_t first = nextNonWs(seq, 0);
  if (first >= seq.size()) return;
  size_t end = 0;
  while (end < seq.size() && !isOp(seq[end], ";")) ++end;
  if (isWord(seq[first], "CREATE")) {
    size_t t = nextNonWs(seq, first + 1);
    if (t < end && (isWord(seq[t], "TEMP") || isWord(seq[t], "TEMPORARY"))) t = nextNonWs(seq, t + 1);
    if (t >= end || !isWord(seq[t], "TABLE")) return;
    size_t g = t + 1;
    while (g < end && !isWord(seq[g], "AS") && seq[g].kind != K::Group) ++g;
    if (g >= end || seq[g].kind != K::Group || seq[g].text != QLatin1String("(")) return;
    Seq &defs = seq[g].kids;
    const bool hasKey = findWord(defs, 0, defs.size(), "PRIMARY") != npos;
    size_t stop = defs.size();
    for (size_t i = defs.size(); i-- > 0;) {  // right to left: earlier positions stay valid
      if (!isOp(defs[i], ",")) continue;
      rewriteColumnDef(defs, i + 1, stop, !hasKey);
      stop = i;
    }
    rewriteColumnDef(defs, 0, stop, !hasKey);
  } else if (isWord(seq[first], "ALTER")) {
    const size_t add = findWord(seq, first, end, "ADD");
    if (add == npos) return;
    size_t def = nextNonWs(seq, add + 1);
    if (def < end && isWord(seq[def], "COLUMN")) def = nextNonWs(seq, def + 1);
    rewriteColumnDef(seq, def, end, false);
  }
}

// ---- RIGHT JOIN --------------------------------------------------------------------------

// A word that starts a join operator: JOIN, or INNER/LEFT/RIGHT/FULL/CROSS/NATURAL [OUTER] JOIN
// (Left( and Right( being calls).
bool startsJoin(const Seq &seq, size_t k) {
  if (k >= seq.size()) return false;
  if (isWord(seq[k], "JOIN")) return true;
  bool joinWord = false;
  for (const char *w : {"INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL"}) joinWord = joinWord || isWord(seq[k], w);
  if (!joinWord) return false;
  size_t n = nextNonWs(seq, k + 1);
  if (n < seq.size() && isWord(seq[n], "OUTER")) n = nextNonWs(seq, n + 1);
  return n < seq.size() && isWord(seq[n], "JOIN");
}

// Whether the result list of the SELECT at `select`, up to `from`, holds a bare *.
bool selectsStar(const Seq &seq, size_t select, size_t from) {
  for (size_t k = select + 1; k < from; ++k) {
    if (!isOp(seq[k], "*")) continue;
    const size_t p = prevNonWs(seq, k);
    const size_t n = nextNonWs(seq, k + 1);
    const bool afterStart = p != npos && (isWord(seq[p], "SELECT") || isWord(seq[p], "DISTINCT") ||
                                          isWord(seq[p], "DISTINCTROW") || isWord(seq[p], "ALL") ||
                                          isOp(seq[p], ",") || seq[p].kind == K::Number);
    if (afterStart && (n >= from || isOp(seq[n], ","))) return true;
  }
  return false;
}

// Rewrites the first RIGHT JOIN of this level it can; false when there is none left to rewrite.
bool swapRightJoin(Seq &seq, bool inJoinGroup, bool outerStar) {
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isWord(seq[i], "RIGHT") || !startsJoin(seq, i)) continue;
    // The left operand runs back to this level's FROM, or to the start of a parenthesised join.
    size_t from = npos;
    bool comma = false;
    for (size_t k = i; k-- > 0;) {
      if (isOp(seq[k], ",")) comma = true;
      if (isWord(seq[k], "FROM")) {
        from = k;
        break;
      }
    }
    if (comma || (from == npos && !inJoinGroup)) continue;
    bool star = outerStar;
    if (from != npos) {
      size_t select = npos;
      for (size_t k = from; k-- > 0;)
        if (isWord(seq[k], "SELECT")) {
          select = k;
          break;
        }
      star = select == npos || selectsStar(seq, select, from);
    }
    if (star) continue;
    size_t ls = from == npos ? 0 : from + 1, le = i;
    trimRange(seq, ls, le);
    size_t join = nextNonWs(seq, i + 1);
    if (isWord(seq[join], "OUTER")) join = nextNonWs(seq, join + 1);
    size_t rs = join + 1, on = rs;
    while (on < seq.size() && !isWord(seq[on], "ON") && !startsJoin(seq, on) && !isOp(seq[on], ",") &&
           !isOp(seq[on], ";") && !isWord(seq[on], "WHERE"))
      ++on;
    if (on >= seq.size() || !isWord(seq[on], "ON")) continue;
    size_t re = on;
    trimRange(seq, rs, re);
    if (ls == le || rs == re) continue;
    size_t end = on + 1;  // the condition ends where the next clause or join starts
    while (end < seq.size() && !startsJoin(seq, end) && !isOp(seq[end], ";") && !isOp(seq[end], ")")) {
      bool stop = false;
      for (const char *w : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "EXCEPT", "LIMIT"})
        stop = stop || isWord(seq[end], w);
      if (stop) break;
      ++end;
    }
    bool leftIsJoin = false;
    for (size_t k = ls; k < le; ++k) leftIsJoin = leftIsJoin || startsJoin(seq, k);
    Seq swapped(seq.begin() + static_cast<std::ptrdiff_t>(rs), seq.begin() + static_cast<std::ptrdiff_t>(re));
    for (const char *w : {" ", "LEFT", " ", "JOIN", " "})
      swapped.push_back(Item{*w == ' ' ? K::Ws : K::Word, QString::fromLatin1(w), QString(), {}});
    Seq left(seq.begin() + static_cast<std::ptrdiff_t>(ls), seq.begin() + static_cast<std::ptrdiff_t>(le));
    if (leftIsJoin)
      swapped.push_back(Item{K::Group, QStringLiteral("("), QStringLiteral(")"), std::move(left)});
    else
      swapped.insert(swapped.end(), left.begin(), left.end());
    swapped.push_back(Item{K::Ws, QStringLiteral(" "), QString(), {}});
    swapped.insert(swapped.end(), seq.begin() + static_cast<std::ptrdiff_t>(on),
                   seq.begin() + static_cast<std::ptrdiff_t>(end));
    seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(ls), seq.begin() + static_cast<std::ptrdiff_t>(end));
    seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(ls), swapped.begin(), swapped.end());
    return true;
  }
  return false;
}

// `inJoinGroup`: the level is a parenthesised join of a FROM clause, whose SELECT (with `star`)
// is outside it.
void rewriteRightJoins(Seq &seq, bool inJoinGroup, bool star) {
  bool levelStar = star;
  for (size_t i = 0; i < seq.size(); ++i) {
    if (isWord(seq[i], "SELECT")) {
      size_t from = i + 1;
      while (from < seq.size() && !isWord(seq[from], "FROM")) ++from;
      levelStar = selectsStar(seq, i, from);
    }
    if (seq[i].kind != K::Group) continue;
    const bool subquery = isSubquery(seq[i]);
    rewriteRightJoins(seq[i].kids, !subquery && seq[i].text == QLatin1String("("), subquery ? false : levelStar);
  }
  for (int guard = 0; guard < 64 && swapRightJoin(seq, inJoinGroup, star); ++guard) {
  }
}

// ---- Statement checks ---------------------------------------------------------------------

// The program's commands run inside transactions the data layer owns, one statement each.
void checkStatement(const std::vector<Item> &flat, const QString &sql) {
  if (sql.contains(QChar(0))) throw DbError(0, nulRefused(), sql);
  const size_t first = nextNonWs(flat, 0);
  if (first >= flat.size()) return;
  for (const char *w :
       {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE", "VACUUM", "ATTACH", "DETACH"})
    if (isWord(flat[first], w))
      throw DbError(0,
                    QStringLiteral("Istruzione %1 non ammessa: le transazioni e i file del database sono "
                                   "gestiti dal programma")
                        .arg(flat[first].text.toUpper()),
                    sql);
  // In a trigger's body the statements end with ";": the definition ends at the ";" after END.
  bool trigger = false;
  if (isWord(flat[first], "CREATE")) {
    size_t t = nextNonWs(flat, first + 1);
    if (t < flat.size() && (isWord(flat[t], "TEMP") || isWord(flat[t], "TEMPORARY")))
      t = nextNonWs(flat, t + 1);
    trigger = t < flat.size() && isWord(flat[t], "TRIGGER");
  }
  for (size_t i = first; i < flat.size(); ++i) {
    if (!isOp(flat[i], ";")) continue;
    if (trigger) {
      const size_t p = prevNonWs(flat, i);
      if (p == npos || !isWord(flat[p], "END")) continue;
    }
    if (nextNonWs(flat, i + 1) < flat.size())
      throw DbError(0,
                    QStringLiteral("Un comando può contenere una sola istruzione SQL: dopo il \";\" che la "
                                   "chiude c'è altro testo"),
                    sql);
    return;
  }
}

// ---- Conditions on the server ----------------------------------------------------------------

// Words that end one condition of WHERE/ON/HAVING/WHEN and what may follow it.
bool endsCondition(const Item &it) {
  if (it.kind == K::Clause) return true;
  if (isOp(it, ",") || isOp(it, ";") || isOp(it, ")")) return true;
  static const QSet<QString> words = [] {
    QSet<QString> w;
    for (const char *k : {"AND", "OR", "XOR", "THEN", "ELSE", "END", "WHERE", "GROUP", "ORDER", "HAVING",
                          "UNION", "INTERSECT", "EXCEPT", "LIMIT", "INNER", "LEFT", "RIGHT", "FULL", "CROSS",
                          "JOIN", "NATURAL", "RETURNING"})
      w.insert(QString::fromLatin1(k));
    return w;
  }();
  return it.kind == K::Word && words.contains(it.text.toUpper());
}

bool startsCondition(const Item &it) {
  for (const char *w : {"WHERE", "HAVING", "ON", "AND", "OR", "XOR", "WHEN"})
    if (isWord(it, w)) return true;
  return false;
}

// Jet tests a bare value as a condition ("WHERE STATO", "AND SHOWALERT"), non-zero being true;
// the server wants a truth value there: such an operand goes through calv_true. `condition`:
// the level starts with a condition (a parenthesised one, or IIf's first argument).
void truthPass(Seq &seq, bool condition) {
  bool atStart = condition;
  for (size_t i = 0; i < seq.size();) {
    if (seq[i].kind == K::Ws) {
      ++i;
      continue;
    }
    if (!atStart) {
      atStart = startsCondition(seq[i]);
      if (seq[i].kind == K::Group) truthPass(seq[i].kids, false);
      ++i;
      continue;
    }
    atStart = false;
    size_t e = i;
    bool between = false;
    for (; e < seq.size(); ++e) {
      if (isWord(seq[e], "BETWEEN")) {
        between = true;
      } else if (between && isWord(seq[e], "AND")) {
        between = false;
      } else if (endsCondition(seq[e])) {
        break;
      }
    }
    size_t a = i, b = e;
    trimRange(seq, a, b);
    const bool parenthesised = b == a + 1 && seq[a].kind == K::Group && seq[a].text == QLatin1String("(") &&
                               !isSubquery(seq[a]);
    for (size_t k = a; k < b; ++k)
      if (seq[k].kind == K::Group) truthPass(seq[k].kids, parenthesised);
    if (!parenthesised && a < b && operandEnd(seq, a) == b && !isWord(seq[a], "NOT")) {
      replaceRange(seq, a, b, raw(QStringLiteral("calv_true(") + render(seq, a, b) + QLatin1Char(')')));
      e -= b - a - 1;
    }
    i = e;
  }
}

// [name] and `name` are the server's "name". A plain name goes unquoted, so that it matches the
// tables' names (made unquoted) in any letter case; an alias keeps its spelling, being the name
// the result's column is read by.
// A "+" before a column is the file engine's way to keep that column off its indexes, so that it
// reads through another one in the order wanted. The server plans otherwise, and the same "+"
// would only keep it from joining through the column's key: it goes.
void dropIndexHints(Seq &seq) {
  static const QStringList before{QStringLiteral("AND"), QStringLiteral("OR"),   QStringLiteral("NOT"),
                                  QStringLiteral("WHERE"), QStringLiteral("ON"), QStringLiteral("SELECT"),
                                  QStringLiteral("WHEN"), QStringLiteral("THEN"), QStringLiteral("ELSE"),
                                  QStringLiteral("HAVING"), QStringLiteral("BETWEEN")};
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isOp(seq[i], "+")) continue;
    const size_t next = nextNonWs(seq, i + 1);
    if (next >= seq.size() || (seq[next].kind != K::Word && seq[next].kind != K::Name)) continue;
    const size_t prev = prevNonWs(seq, i);
    const bool unary = prev == npos || (seq[prev].kind == K::Op && seq[prev].text != QLatin1String(".")) ||
                       (seq[prev].kind == K::Word && before.contains(seq[prev].text.toUpper()));
    if (unary) seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void quoteNames(Seq &seq) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  for (size_t i = 0; i < seq.size(); ++i) {
    if (seq[i].kind != K::Name) continue;
    QString inner = seq[i].text.mid(1, seq[i].text.size() - 2);
    const size_t p = prevNonWs(seq, i);
    const bool alias = p != npos && isWord(seq[p], "AS");
    if (alias || !plain.match(inner).hasMatch())
      seq[i].text = QLatin1Char('"') + inner.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    else
      seq[i].text = inner;
  }
}

// The server wants a name for every subquery in FROM; the file does without.
void aliasSubqueries(Seq &seq) {
  int count = 0;
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isSubquery(seq[i])) continue;
    const size_t p = prevNonWs(seq, i);
    if (p == npos || !(isWord(seq[p], "FROM") || isWord(seq[p], "JOIN"))) continue;
    const size_t n = nextNonWs(seq, i + 1);
    if (n < seq.size() && (seq[n].kind == K::Name || (seq[n].kind == K::Word && !isClauseWord(seq[n])) ||
                           isWord(seq[n], "AS")))
      continue;
    seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i + 1),
               raw(QStringLiteral(" AS calv_sub") + QString::number(++count)));
  }
}

// ---- Driver -------------------------------------------------------------------------------

// Jet and the file's engine sort empty values first going up and last going down; the server
// does the opposite unless told, so each sort key of an ORDER BY says so.
void nullsAsOnFile(Seq &seq) {
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isWord(seq[i], "ORDER")) continue;
    const size_t by = nextNonWs(seq, i + 1);
    if (by >= seq.size() || !isWord(seq[by], "BY")) continue;
    bool desc = false, said = false;
    size_t last = npos;
    // Marks the key that ends before `at`; returns where `at` has moved.
    const auto mark = [&](size_t at) {
      if (last != npos && !said) {
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(last + 1),
                   clause(desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST")));
        ++at;
      }
      desc = said = false;
      last = npos;
      return at;
    };
    size_t j = by + 1;
    for (; j < seq.size(); ++j) {
      const Item &it = seq[j];
      if (it.kind == K::Ws) continue;
      if (isOp(it, ",")) {
        j = mark(j);
        continue;
      }
      if (it.kind == K::Clause || isWord(it, "LIMIT") || isWord(it, "OFFSET") || isWord(it, "UNION") ||
          isWord(it, "FOR"))
        break;
      if (isWord(it, "DESC")) desc = true;
      if (isWord(it, "NULLS")) said = true;
      last = j;
    }
    i = mark(j);
  }
}

// Jet, like the file's engine, gives grouped rows in the order of their groups, and reports
// rely on it; the server's hashing gives them in any order. A grouped statement without an order
// of its own is sorted by its groups (not a branch of a compound, which cannot carry one).
void groupOrderAsOnFile(Seq &seq) {
  size_t group = npos, end = seq.size();
  for (size_t i = 0; i < seq.size(); ++i) {
    const Item &it = seq[i];
    if (isWord(it, "ORDER") || isWord(it, "UNION") || isWord(it, "INTERSECT") || isWord(it, "EXCEPT")) return;
    if (isWord(it, "GROUP")) {
      const size_t by = nextNonWs(seq, i + 1);
      if (by < seq.size() && isWord(seq[by], "BY")) group = by + 1;
    }
    if (group != npos && end == seq.size() && i >= group &&
        (isWord(it, "HAVING") || isWord(it, "LIMIT") || it.kind == K::Clause))
      end = i;
  }
  if (group == npos) return;
  QStringList keys;
  size_t from = group;
  for (size_t i = group; i <= end; ++i) {
    if (i < end && !isOp(seq[i], ",")) continue;
    const QString key = render(seq, from, i).trimmed();
    if (key.isEmpty()) return;
    keys << key + QStringLiteral(" NULLS FIRST");
    from = i + 1;
  }
  size_t at = seq.size();
  for (size_t i = group; i < seq.size(); ++i)
    if (seq[i].kind == K::Clause || isWord(seq[i], "LIMIT")) {
      at = i;
      break;
    }
  seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(at), clause(QStringLiteral(" ORDER BY ") + keys.join(QLatin1Char(','))));
}

// The file gives the rows of a plain read in the order they were entered, and lists, grids and
// prints rely on it; the server gives them as they lie on disk, where an updated row moves to the
// end. A top-level SELECT (or INSERT ... SELECT) without grouping, DISTINCT, aggregate or compound
// of its own is read in the automatic key of its first table, when that table has one: the file's
// own order for a read of one table. A read with an order of its own gets that key after its own
// keys, so that rows equal in its order come in the order of entry too (the server's sort leaves
// them in any order), unless its order already names the key.
thread_local const EntryKeys *tEntryKeys = nullptr;

bool holdsAggregate(const Seq &seq, size_t from, size_t to) {
  static const QSet<QString> aggregates = {
      QStringLiteral("COUNT"), QStringLiteral("SUM"),   QStringLiteral("AVG"),   QStringLiteral("MIN"),
      QStringLiteral("MAX"),   QStringLiteral("FIRST"), QStringLiteral("LAST"),  QStringLiteral("STDEV"),
      QStringLiteral("STDEVP"), QStringLiteral("VAR"),  QStringLiteral("VARP"),  QStringLiteral("STRING_AGG"),
      QStringLiteral("ARRAY_AGG"), QStringLiteral("BOOL_AND"), QStringLiteral("BOOL_OR"), QStringLiteral("EVERY")};
  for (size_t i = from; i < to && i < seq.size(); ++i) {
    const Item &it = seq[i];
    if (it.kind == K::Group && !isSubquery(it) && holdsAggregate(it.kids, 0, it.kids.size())) return true;
    if (it.kind == K::Raw || it.kind == K::Clause) {
      for (const QString &a : aggregates)
        if (it.text.contains(a + QLatin1Char('('), Qt::CaseInsensitive)) return true;
    }
    if (it.kind != K::Word || !aggregates.contains(it.text.toUpper())) continue;
    const size_t g = nextNonWs(seq, i + 1);
    if (g < seq.size() && seq[g].kind == K::Group) return true;
  }
  return false;
}

void entryOrderAsOnFile(Seq &seq) {
  if (!tEntryKeys || tEntryKeys->keys.isEmpty()) return;
  size_t select = nextNonWs(seq, 0);
  if (select >= seq.size()) return;
  if (isWord(seq[select], "INSERT")) {
    size_t i = select;
    while (i < seq.size() && !isWord(seq[i], "SELECT")) ++i;
    select = i;
  }
  if (select >= seq.size() || !isWord(seq[select], "SELECT")) return;
  const size_t head = nextNonWs(seq, select + 1);
  if (head < seq.size() && (isWord(seq[head], "DISTINCT") || isWord(seq[head], "DISTINCTROW"))) return;
  // Where the statement's own order ends: before its limit, its locking or its end (the empty
  // values' placement that an order carries belongs to it).
  const auto tail = [&seq](const Item &it) {
    if (it.kind == K::Clause) return !it.text.trimmed().startsWith(QLatin1String("NULLS"), Qt::CaseInsensitive);
    return isWord(it, "LIMIT") || isWord(it, "OFFSET") || isWord(it, "FOR") || isOp(it, ";");
  };
  size_t from = npos, order = npos, at = seq.size();
  for (size_t i = select + 1; i < seq.size(); ++i) {
    const Item &it = seq[i];
    if (isWord(it, "GROUP") || isWord(it, "HAVING") || isCompoundWord(it) || isWord(it, "SELECT")) return;
    if (isWord(it, "ORDER")) {
      if (from == npos || order != npos) return;
      order = i;
      at = seq.size();  // past whatever the order holds
      continue;
    }
    if (from == npos && isWord(it, "FROM")) from = i;
    if (from != npos && at == seq.size() && tail(it)) at = i;
  }
  if (from == npos || holdsAggregate(seq, select + 1, from)) return;
  if (order != npos && at < order) return;
  // The first table, inside the parentheses of nested joins.
  const Seq *level = &seq;
  size_t t = nextNonWs(seq, from + 1);
  while (t < level->size() && (*level)[t].kind == K::Group && (*level)[t].text == QLatin1String("(") &&
         !isSubquery((*level)[t])) {
    level = &(*level)[t].kids;
    t = nextNonWs(*level, 0);
  }
  if (t >= level->size()) return;
  const Item &table = (*level)[t];
  if ((table.kind != K::Word && table.kind != K::Name) || isClauseWord(table)) return;
  const QString name = table.text;
  const auto key = tEntryKeys->keys.constFind(name.toLower());
  if (key == tEntryKeys->keys.cend()) return;
  size_t next = nextNonWs(*level, t + 1);
  if (next < level->size() && isOp((*level)[next], ".")) return;  // a schema-qualified name
  QString alias = name;
  if (next < level->size() && isWord((*level)[next], "AS")) next = nextNonWs(*level, next + 1);
  if (next < level->size() && ((*level)[next].kind == K::Name ||
                               ((*level)[next].kind == K::Word && !isClauseWord((*level)[next]))))
    alias = (*level)[next].text;
  if (order != npos) {
    for (size_t i = order + 1; i < at; ++i) {
      const Item &it = seq[i];
      QString word = it.text;
      if (it.kind == K::Name) word = word.mid(1, word.size() - 2);
      if ((it.kind == K::Word || it.kind == K::Name) && word.compare(*key, Qt::CaseInsensitive) == 0) return;
    }
  }
  while (at > from && seq[at - 1].kind == K::Ws) --at;
  seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(at),
             clause(QString::fromLatin1(order != npos ? ", %1.%2" : " ORDER BY %1.%2").arg(alias, *key)));
}

// A long list of keys reaches the server as one array: parsing thousands of constants one by one
// costs it more than the read itself. "x IN (1,2)" reads as "x = ANY ('{1,2}'::int8[])", "x NOT IN"
// as "x <> ALL": the same rows, an index still usable.
void keyListsAsArrays(Seq &seq) {
  constexpr int kLongList = 100;
  for (size_t i = 0; i < seq.size(); ++i) {
    if (!isWord(seq[i], "IN")) continue;
    const size_t g = nextNonWs(seq, i + 1);
    if (g >= seq.size() || seq[g].kind != K::Group || seq[g].text != QLatin1String("(") || seq[g].close.isEmpty() ||
        seq[g].kids.size() != 1 || seq[g].kids[0].kind != K::Raw)
      continue;
    const QString &list = seq[g].kids[0].text;
    QString keys;
    keys.reserve(list.size());
    int commas = 0;
    bool keysOnly = !list.isEmpty() && isAsciiDigit(list[0]);
    for (const QChar c : list) {
      if (c == QLatin1Char(',')) ++commas;
      if (c.isSpace()) continue;
      if (!isAsciiDigit(c) && c != QLatin1Char(',')) keysOnly = false;
      keys += c;
    }
    if (!keysOnly || commas + 1 < kLongList) continue;
    const size_t p = prevNonWs(seq, i);
    const bool negated = p != npos && isWord(seq[p], "NOT");
    if (negated) seq[p] = Item{K::Ws, QStringLiteral(" "), QString(), {}};
    seq[i] = Item{K::Op, negated ? QStringLiteral("<>") : QStringLiteral("="), QString(), {}};
    seq[g] = raw((negated ? QStringLiteral("ALL ('{") : QStringLiteral("ANY ('{")) + keys + QStringLiteral("}'::int8[])"));
  }
}

void rewrite(Seq &seq) {
  for (Item &it : seq)
    if (it.kind == K::Group) rewrite(it.kids);
  rewriteWords(seq);
  rewriteAny(seq);
  rewriteTop(seq);
  rewriteNot(seq);
  rewriteDivision(seq);
  rewriteOperators(seq);
  if (toServer()) {
    dropIndexHints(seq);
    aliasSubqueries(seq);
    quoteNames(seq);
    nullsAsOnFile(seq);
    keyListsAsArrays(seq);
  }
}

}  // namespace

namespace {

QString translateOnce(const QString &sql, JoinOrder joins) {
  const std::vector<Item> flat = tokenize(sql);
  checkStatement(flat, sql);
  size_t i = 0;
  bool closed = false;
  Seq seq;
  try {
    seq = nest(flat, i, QString(), closed);
  } catch (const DbError &e) {
    throw DbError(e.number, e.description, sql);
  }
  if (joins == JoinOrder::LeftToRight) rewriteRightJoins(seq, false, false);
  rewrite(seq);
  rewriteColumnTypes(seq);
  // A definition holds no conditions: its ON names a table.
  const size_t first = nextNonWs(seq, 0);
  const bool definition = first < seq.size() && (isWord(seq[first], "CREATE") || isWord(seq[first], "ALTER") ||
                                                 isWord(seq[first], "DROP"));
  if (toServer() && !definition) truthPass(seq, false);
  if (toServer() && !definition) groupOrderAsOnFile(seq);
  if (toServer() && !definition) entryOrderAsOnFile(seq);
  return render(seq, 0, seq.size());
}

// The program reads the same statements again and again (the alert checks every few seconds, a
// window's lists at each refresh): each is translated once per thread, for each way of reading
// it. Long texts (lists of thousands of keys) and texts holding the clock's reading are not kept.
class Translations {
 public:
  const QString *find(const QString &sql, int way) const {
    const auto it = texts_[way].constFind(sql);
    return it == texts_[way].cend() ? nullptr : &*it;
  }
  void clearServerTexts() {
    for (int way = 4; way < 8; ++way) texts_[way].clear();
  }
  void keep(const QString &sql, int way, const QString &text) {
    if (sql.size() > kLongest) return;
    if (chars_ > kBudget) {
      for (auto &t : texts_) t.clear();
      chars_ = 0;
    }
    texts_[way].insert(sql, text);
    chars_ += sql.size() + text.size();
  }

 private:
  static constexpr qsizetype kLongest = 16000, kBudget = 2000000;
  QHash<QString, QString> texts_[8];
  qsizetype chars_ = 0;
};

}  // namespace

QString translateJet(const QString &sql, JoinOrder joins, Engine target) {
  struct TargetScope {
    Engine saved = tTarget;
    explicit TargetScope(Engine t) { tTarget = t; }
    ~TargetScope() { tTarget = saved; }
  } scope(target);
  thread_local Translations kept;
  thread_local QString keptEntryKeys;  // the key list the server's texts were made with
  if (target == Engine::Postgres) {
    const QString &keys = tEntryKeys ? tEntryKeys->fingerprint : QString();
    if (keys != keptEntryKeys) {
      kept.clearServerTexts();
      keptEntryKeys = keys;
    }
  }
  const int way = (target == Engine::Postgres ? 4 : 0) + (joins == JoinOrder::AsWritten ? 2 : 0) + (tTextBranches ? 1 : 0);
  if (const QString *text = kept.find(sql, way)) return *text;
  tReadsClock = false;
  QString text = translateOnce(sql, joins);
  if (!tReadsClock) kept.keep(sql, way, text);
  return text;
}

EntryOrder::EntryOrder(const EntryKeys *keys) : saved_(tEntryKeys) { tEntryKeys = keys; }
EntryOrder::~EntryOrder() { tEntryKeys = saved_; }

QString translateJetTextBranches(const QString &sql) {
  struct Scope {
    Scope() { tTextBranches = true; }
    ~Scope() { tTextBranches = false; }
  } scope;
  return translateJet(sql, JoinOrder::LeftToRight, Engine::Postgres);
}

}  // namespace DAL
