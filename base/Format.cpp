/*
 * Turns values into text, alone or inside a composite format. The composite scanner copies literal
 * text and, for each item in braces, hands the format part to the chosen argument. A number then
 * goes to the letter forms when its format is a letter with optional digits, and to the custom
 * pattern code otherwise. Fixed, grouped, percent and custom output share one routine that yields
 * rounded decimal digits without a sign, and the callers add sign, grouping and padding. Integers
 * travel both as a double and as an exact 64-bit magnitude, because a double cannot hold every
 * 64-bit integer.
 */
#include "base/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/Failure.h"

namespace base {
namespace {

// Renders the shortest round-trip digits of a finite value in the original's style: fixed
// notation for decimal exponents from -5 to 14, otherwise "d.dddE+XX".
template <class F>
std::string Shortest(F v) {
  // NaN and infinity must leave first, since to_chars writes them without the 'e' that the parsing
  // below searches for.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same F, so the
  // template type matters: 0.1f gives "1e-01", while the same value widened to double gives
  // "1.0000000149011612e-01".
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string s(buf, res.ptr);
  bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  size_t e = s.find('e');
  int exp = std::atoi(s.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits += s[i];
  std::string out = neg ? "-" : "";
  // 0.0001 has exponent -4 and stays in fixed notation; 0.00001 has exponent -5 and becomes
  // "1E-05".
  if (exp >= 15 || exp < -4) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    return out + eb;
  }
  // For exponents below -1 this wraps around to a huge value, which does no harm because the
  // negative branch comes first and doesn't read it.
  auto intLen = static_cast<size_t>(exp) + 1;
  // 0.00123 has digits "123" and exponent -3, so two zeros follow the point. 1200 has digits "12"
  // and intLen 4, so two zeros are appended. 12.5 has digits "125" and intLen 2, so it is split
  // after "12".
  if (exp < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += digits;
  } else if (intLen >= digits.size()) {
    out += digits;
    out.append(intLen - digits.size(), '0');
  } else {
    out.append(digits, 0, intLen);
    out += '.';
    out.append(digits, intLen);
  }
  return out;
}

// Puts a comma wherever the number of digits still to come is a non-zero multiple of three:
// "1234567" gets one with 6 left and one with 3 left, giving "1,234,567". Expects digits only,
// without a sign.
std::string Group(const std::string& intDigits) {
  std::string out;
  size_t n = intDigits.size();
  for (size_t i = 0; i < n; ++i) {
    out += intDigits[i];
    size_t left = n - i - 1;
    if (left && left % 3 == 0) out += ',';
  }
  return out;
}

// The integer and fraction digits of |v| rounded half away from zero to `prec` decimals, as the
// original rounds: the value is first taken to `sig` significant digits (15 for double, 7 for
// float); integers are exact.
struct Digits {
  std::string ip;  // at least "0"
  std::string fp;  // exactly prec digits
};

// Rounding twice hides binary noise: 1.005 is stored slightly below that value, but 15 significant
// digits give 1.00500000000000, and the second rounding to 2 decimals then yields 1.01. `exact` is
// read only when `integral` is set, and the result never carries a sign.
Digits RoundedDigits(double v, int prec, int sig, bool integral, uint64_t exact) {
  Digits out;
  if (integral) {
    out.ip = std::to_string(exact);
    out.fp.assign(static_cast<size_t>(prec), '0');
    return out;
  }
  double a = std::fabs(v);
  if (a == 0 || !std::isfinite(a)) {
    out.ip = "0";
    out.fp.assign(static_cast<size_t>(prec), '0');
    return out;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", sig - 1, a);
  std::string m = buf;
  size_t e = m.find('e');
  int exp = std::atoi(m.c_str() + e + 1);
  std::string d;
  for (size_t i = 0; i < e; ++i)
    if (m[i] != '.') d += m[i];
  int point = exp + 1;  // digits of d before the decimal point
  int keep = point + prec;
  // The first significant digit lies at least two places past the last decimal kept, so the value
  // cannot round up: 0.0004 with 2 decimals has point -3 and keep -1.
  if (keep < 0) {
    out.ip = "0";
    out.fp.assign(static_cast<size_t>(prec), '0');
    return out;
  }
  if (static_cast<size_t>(keep) < d.size()) {
    bool up = d[static_cast<size_t>(keep)] >= '5';
    d.resize(static_cast<size_t>(keep));
    // Carries through trailing nines. 9.99 with 1 decimal keeps "99", which turns into "00"; the
    // inserted '1' makes "100", and point moves from 1 to 2, giving 10.0. With keep 0 the string
    // is empty and the insert alone does the work: 0.7 with no decimals becomes 1.
    if (up) {
      int i = keep - 1;
      while (i >= 0 && d[static_cast<size_t>(i)] == '9') d[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++d[static_cast<size_t>(i)];
      } else {
        d.insert(d.begin(), '1');
        ++point;
        ++keep;
      }
    }
  }
  if (d.size() < static_cast<size_t>(keep)) d.append(static_cast<size_t>(keep) - d.size(), '0');
  // Zeros between the decimal point and the first significant digit are not in d and must be put
  // back: 0.0123 has point -1, so one zero goes before "123".
  if (point <= 0) {
    out.ip = "0";
    out.fp.assign(static_cast<size_t>(-point), '0');
    out.fp += d;
  } else {
    out.ip = d.substr(0, static_cast<size_t>(point));
    out.fp = d.substr(static_cast<size_t>(point));
  }
  out.fp.resize(static_cast<size_t>(prec), '0');
  size_t nz = out.ip.find_first_not_of('0');
  out.ip = nz == std::string::npos ? "0" : out.ip.substr(nz);
  return out;
}

// Fixed notation with `prec` decimals, optionally grouped; "-" only when a non-zero digit shows.
std::string Fixed(double v, int prec, bool group, int sig, bool integral, uint64_t exact) {
  Digits d = RoundedDigits(v, prec, sig, integral, exact);
  std::string out;
  // Tests the digits after rounding, so -0.004 with 2 decimals prints "0.00" without a minus sign.
  bool nonzero = (d.ip + d.fp).find_first_not_of('0') != std::string::npos;
  if (v < 0 && nonzero) out += '-';
  out += group ? Group(d.ip) : d.ip;
  if (prec > 0) {
    out += '.';
    out += d.fp;
  }
  return out;
}

// Custom numeric format: digits placeholders 0 and #, one '.', ',' grouping, quoted literals.
std::string Custom(double v, std::string_view f, int sig, bool integral, uint64_t exact) {
  // Sections separated by ';' choose positive, negative, zero forms.
  std::vector<std::string_view> sections;
  size_t start = 0;
  // Runs one step past the last character so that the final section is pushed too; sections[0]
  // therefore exists even for a format without ';'.
  for (size_t i = 0; i <= f.size(); ++i) {
    if (i == f.size() || f[i] == ';') {
      sections.push_back(f.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string_view sec = sections[0];
  bool negSection = false;
  // An empty negative section falls back to the first one, and negSection stays false so that the
  // minus sign is still written. A negative section that is used supplies its own sign.
  if (v < 0 && sections.size() >= 2 && !sections[1].empty()) {
    sec = sections[1];
    negSection = true;
  } else if (v == 0 && sections.size() >= 3 && !sections[2].empty()) {
    sec = sections[2];
  }
  int intZeros = 0, fracZeros = 0, fracHashes = 0;
  bool seenDot = false, grouping = false, percent = false;
  size_t firstPlaceholder = std::string::npos, lastPlaceholder = 0;
  // The first pass only measures the pattern; quoted and escaped characters are skipped so that
  // they don't count as placeholders. An unclosed quote runs to the end of the section.
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (c == '\'' || c == '"') {
      size_t j = sec.find(c, i + 1);
      i = j == std::string_view::npos ? sec.size() : j;
      continue;
    }
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '0' || c == '#') {
      if (firstPlaceholder == std::string::npos) firstPlaceholder = i;
      lastPlaceholder = i;
      if (seenDot)
        (c == '0' ? fracZeros : fracHashes)++;
      else if (c == '0' || intZeros)
        intZeros += c == '0';
    } else if (c == '.' && !seenDot) {
      seenDot = true;
    } else if (c == ',' && !seenDot) {
      grouping = true;
    } else if (c == '%') {
      percent = true;
    }
  }
  int decimals = fracZeros + fracHashes;
  // Once scaled by 100 the value no longer matches `exact`, so a percent pattern takes its digits
  // from the double even for an integer. The fraction is rounded to every decimal place the
  // pattern has, then the loop below drops trailing zeros down to the count of '0' places: 2.5
  // with "0.00#" goes from "500" to "50".
  Digits dg = RoundedDigits(percent ? v * 100.0 : v, decimals, sig, integral && !percent, exact);
  std::string ip = dg.ip;
  std::string fp = dg.fp;
  while (static_cast<int>(fp.size()) > fracZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
  // Without a '0' before the point, a zero integer part vanishes: 0.5 with "#.##" prints ".5".
  if (ip == "0" && intZeros == 0) ip.clear();
  // Padding must come before grouping so that the added zeros are grouped as well: 7 with "0,000"
  // becomes "0007", then "0,007".
  if (static_cast<int>(ip.size()) < intZeros)
    ip.insert(0, static_cast<size_t>(intZeros) - ip.size(), '0');
  if (grouping) ip = Group(ip);
  std::string number = ip + (fp.empty() ? "" : "." + fp);
  bool showsNonZero = number.find_first_of("123456789") != std::string::npos;

  std::string out;
  if (v < 0 && !negSection && showsNonZero) out += '-';
  bool numberWritten = false;
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (c == '\'' || c == '"') {
      size_t j = sec.find(c, i + 1);
      size_t end = j == std::string_view::npos ? sec.size() : j;
      out.append(sec.substr(i + 1, end - i - 1));
      i = end;
      continue;
    }
    if (c == '\\') {
      if (i + 1 < sec.size()) out += sec[++i];
      continue;
    }
    // The finished number is written whole at the first placeholder, and the other placeholders,
    // points and commas up to the last one are swallowed. With "#,##0.00", 1234.5 is written as
    // "1,234.50" at the first '#'.
    bool placeholderZone =
        firstPlaceholder != std::string::npos && i >= firstPlaceholder && i <= lastPlaceholder;
    if (placeholderZone && (c == '0' || c == '#' || c == '.' || c == ',')) {
      if (!numberWritten) {
        out += number;
        numberWritten = true;
      }
      continue;
    }
    out += c;
  }
  if (!numberWritten && firstPlaceholder == std::string::npos) return out;
  return out;
}

std::string Standard(double v, bool integral, int64_t iv, uint64_t uv, bool isUnsigned, bool single,
                     char fmtChar, int prec) {
  int sig = single ? 7 : 15;
  // Negating in unsigned arithmetic gives the right magnitude even for INT64_MIN, whose signed
  // negation would overflow.
  uint64_t exact =
      isUnsigned ? uv : (iv < 0 ? 0 - static_cast<uint64_t>(iv) : static_cast<uint64_t>(iv));
  switch (fmtChar) {
    case 'D':
    case 'd': {
      if (!integral) throw FormatError("Format specifier was invalid.");
      std::string digits = isUnsigned ? std::to_string(uv)
                                      : std::to_string(iv < 0 ? 0 - static_cast<uint64_t>(iv)
                                                              : static_cast<uint64_t>(iv));
      // The precision counts digits without the sign, so -7 with D3 prints "-007".
      if (prec > 0 && static_cast<int>(digits.size()) < prec)
        digits.insert(0, static_cast<size_t>(prec) - digits.size(), '0');
      return (!isUnsigned && iv < 0 ? "-" : "") + digits;
    }
    case 'X':
    case 'x': {
      if (!integral) throw FormatError("Format specifier was invalid.");
      char buf[32];
      std::snprintf(buf, sizeof buf, fmtChar == 'X' ? "%llX" : "%llx",
                    static_cast<unsigned long long>(isUnsigned ? uv : static_cast<uint64_t>(iv)));
      std::string digits = buf;
      // Signed values arrive widened to 64 bits, so a negative has 16 hex digits. One that fits 32
      // bits keeps only the low 8: -1 prints "FFFFFFFF".
      if (!isUnsigned && iv < 0 && iv >= INT32_MIN) digits = digits.substr(8);
      if (prec > 0 && static_cast<int>(digits.size()) < prec)
        digits.insert(0, static_cast<size_t>(prec) - digits.size(), '0');
      return digits;
    }
    case 'F':
    case 'f':
      return Fixed(v, prec < 0 ? 2 : prec, false, sig, integral, exact);
    case 'N':
    case 'n':
      return Fixed(v, prec < 0 ? 2 : prec, true, sig, integral, exact);
    case 'P':
    case 'p':
      return Fixed(v * 100.0, prec < 0 ? 2 : prec, true, sig, false, 0) + " %";
    case 'E':
    case 'e': {
      char buf[512];
      std::snprintf(buf, sizeof buf, fmtChar == 'E' ? "%.*E" : "%.*e", prec < 0 ? 6 : prec, v);
      std::string s = buf;
      size_t e = s.find_first_of("eE");
      std::string mant = s.substr(0, e);
      int exp = std::atoi(s.c_str() + e + 1);
      char eb[16];
      // printf writes at least two exponent digits, but this form needs at least three: 1234.5
      // with E2 turns from "1.23E+03" into "1.23E+003".
      std::snprintf(eb, sizeof eb, "%c%c%03d", fmtChar, exp < 0 ? '-' : '+', std::abs(exp));
      return mant + eb;
    }
    case 'G':
    case 'g':
    case 'R':
    case 'r':
      // R ignores its precision, and G without one or with 0 takes the same shortest form.
      if (prec <= 0 || fmtChar == 'R' || fmtChar == 'r') {
        if (integral) return isUnsigned ? std::to_string(uv) : std::to_string(iv);
        return single ? Shortest(static_cast<float>(v)) : Shortest(v);
      } else {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%.*G", prec, v);
        return buf;
      }
    default:
      throw FormatError("Format specifier was invalid.");
  }
}

}  // namespace

std::string ToText(bool v) {
  return v ? "True" : "False";
}
std::string ToText(int64_t v) {
  return std::to_string(v);
}
std::string ToText(uint64_t v) {
  return std::to_string(v);
}
std::string ToText(float v) {
  return Shortest(v);
}
std::string ToText(double v) {
  return Shortest(v);
}
std::string ToText(const DateTime& v) {
  return v.Format("MM/dd/yyyy HH:mm:ss");
}

// Bool, text and span arguments ignore the format string; dates pass a non-empty one on to
// DateTime, and numbers are handled below the switch.
std::string FormatArg::Apply(std::string_view format) const {
  switch (m_kind) {
    case Kind::Bool:
      return ToText(m_i != 0);
    case Kind::Text:
      return m_text;
    case Kind::Date:
      return format.empty() ? ToText(m_date) : m_date.Format(format);
    case Kind::Span:
      return m_span.ToString();
    default:
      break;
  }
  bool integral = m_kind == Kind::Signed || m_kind == Kind::Unsigned;
  bool isUnsigned = m_kind == Kind::Unsigned;
  // Rounds for integers beyond 2^53, which is why m_i and m_u are passed on beside it.
  double dv = m_kind == Kind::Signed ? static_cast<double>(m_i)
              : isUnsigned           ? static_cast<double>(m_u)
                                     : m_d;
  if (format.empty()) {
    if (integral) return isUnsigned ? std::to_string(m_u) : std::to_string(m_i);
    return m_kind == Kind::Single ? Shortest(static_cast<float>(m_d)) : Shortest(m_d);
  }
  char fmtChar = format[0];
  // A letter alone or followed only by digits is a standard form, as in "D3"; any other character
  // after it makes the whole string a custom pattern. A precision of -1 means none was given,
  // which differs from an explicit 0: "F" prints two decimals, "F0" none.
  bool standard = ((fmtChar >= 'A' && fmtChar <= 'Z') || (fmtChar >= 'a' && fmtChar <= 'z'));
  int prec = -1;
  if (standard && format.size() > 1) {
    prec = 0;
    for (size_t i = 1; i < format.size(); ++i) {
      if (format[i] < '0' || format[i] > '9') {
        standard = false;
        break;
      }
      prec = prec * 10 + (format[i] - '0');
    }
  }
  if (standard)
    return Standard(dv, integral, m_i, m_u, isUnsigned, m_kind == Kind::Single, fmtChar, prec);
  uint64_t exact =
      isUnsigned ? m_u : (m_i < 0 ? 0 - static_cast<uint64_t>(m_i) : static_cast<uint64_t>(m_i));
  return Custom(dv, format, m_kind == Kind::Single ? 7 : 15, integral, exact);
}

std::string FormatComposite(std::string_view f, const std::vector<FormatArg>& args) {
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '}') {
      if (i + 1 < f.size() && f[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      throw FormatError("Input string was not in a correct format.");
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    // The item ends at the first '}', so its format part cannot contain that character.
    size_t close = f.find('}', i);
    if (close == std::string_view::npos)
      throw FormatError("Input string was not in a correct format.");
    std::string_view item = f.substr(i + 1, close - i - 1);
    std::string_view fmt;
    // The colon must be split off before the comma is sought, or the comma in "{0:#,##0}" would be
    // taken for an alignment.
    if (size_t colon = item.find(':'); colon != std::string_view::npos) {
      fmt = item.substr(colon + 1);
      item = item.substr(0, colon);
    }
    int align = 0;
    if (size_t comma = item.find(','); comma != std::string_view::npos) {
      std::string a(item.substr(comma + 1));
      char* end = nullptr;
      align = static_cast<int>(std::strtol(a.c_str(), &end, 10));
      if (a.empty() || *end) throw FormatError("Input string was not in a correct format.");
      item = item.substr(0, comma);
    }
    if (item.empty()) throw FormatError("Input string was not in a correct format.");
    size_t index = 0;
    for (char d : item) {
      if (d < '0' || d > '9') throw FormatError("Input string was not in a correct format.");
      index = index * 10 + static_cast<size_t>(d - '0');
    }
    if (index >= args.size())
      throw FormatError(
          "Index (zero based) must be greater than or equal to zero and less than the size of the "
          "argument list.");
    std::string v = args[index].Apply(fmt);
    // The sign of the alignment picks the side, and its size is a minimum width that never
    // truncates: 42 gets three spaces before it with "{0,5}" and after it with "{0,-5}". Width is
    // counted in bytes.
    size_t width = static_cast<size_t>(align < 0 ? -align : align);
    if (v.size() < width) {
      std::string pad(width - v.size(), ' ');
      v = align < 0 ? v + pad : pad + v;
    }
    out += v;
    i = close;
  }
  return out;
}

}  // namespace base
