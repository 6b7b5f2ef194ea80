#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "validate/config/fixed_field_helpers.h"
#include "validate/rulex_class_utf8.h"
#include "validate/rulex_internal.h"

namespace {

constexpr std::string_view kEndLine = "[QxTagTableEnd]";

struct SectionNames {
  const char* pointers;
  const char* fixed;
  const char* variable;
  const char* obsolete;
  const char* mandatory;
};
constexpr SectionNames kNames[] = {
    {"[BTagPointers]", "[BibliographicFixedFields]", "[BibliographicVariableFields]", "[BibliographicObsolete]",
     "[BMandatoryFields]"},
    {"[ATagPointers]", "[AuthorityFixedFields]", "[AuthorityVariableFields]", "[AuthorityObsolete]",
     "[AMandatoryFields]"},
    {"[HTagPointers]", "[HoldingsFixedFields]", "[HoldingsVariableFields]", "[HoldingsObsolete]",
     "[HMandatoryFields]"},
};

std::string fixedWidth(const std::string& s, std::size_t n) { return rulex::padCode(s, static_cast<std::int32_t>(n)); }

// A damaged cache: the reader gives up and the tables are read from the files.
struct Damaged {};

// A five-character number field: blanks, an optional minus sign, digits.
std::int16_t number5(std::string_view line, std::size_t at) {
  if (line.size() < at + 5) throw Damaged{};
  const std::string_view f = line.substr(at, 5);
  std::size_t i = 0;
  while (i < 5 && f[i] == ' ') ++i;
  if (i < 5 && f[i] == '-') ++i;
  if (i == 5) throw Damaged{};
  for (std::size_t k = i; k < 5; ++k)
    if (f[k] < '0' || f[k] > '9') throw Damaged{};
  return platform::CInt(platform::Val(f));
}

// A count line: a number with nothing else, not negative.
std::int16_t countLine(const std::string& line) {
  if (line.empty() || line.size() > 5 || line.find_first_not_of("0123456789") != std::string::npos) throw Damaged{};
  return platform::CInt(platform::Val(line));
}

class Lines {
 public:
  explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  bool more() const { return next_ < lines_.size(); }
  const std::string& take() {
    if (!more()) throw Damaged{};
    platform::doEvents();
    return lines_[next_++];
  }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

}  // namespace

std::string RulexClassUtf8::FormatNumber5(std::int16_t number) {
  const std::string text = "     " + std::to_string(number);
  return text.substr(text.size() - 5);
}

std::string RulexClassUtf8::CompressedTagTableFile() const {
  return platform::joinPath(m_sCompressedTagTablePath, "QxTagTableC.txt");
}

void RulexClassUtf8::WriteCompressedTagTables() {
  std::string out;
  auto line = [&out](const std::string& s) {
    out += s;
    out += "\r\n";
  };
  const ConfigTags* tables[] = {&gblsConfigBTags, &gblsConfigATags, &gblsConfigHTags};
  for (std::size_t t = 0; t < 3; ++t) {
    const ConfigTags& x = *tables[t];
    line(kNames[t].pointers);
    for (const TagRange& r : x.FfdPointer) line(FormatNumber5(r.First) + FormatNumber5(r.Last));
    for (const TagRange& r : x.VfdPointer) line(FormatNumber5(r.First) + FormatNumber5(r.Last));

    line(kNames[t].fixed);
    line(std::to_string(x.FfdLast));
    for (std::int16_t i = 1; i <= x.FfdLast; ++i) {
      const FfdEntry& f = x.Ffd[static_cast<std::size_t>(i)];
      std::int16_t kept = 0;
      for (std::int16_t k = 1; k <= f.DataCount; ++k)
        if (f.Data[static_cast<std::size_t>(k)].Start >= 0) ++kept;
      line("[" + FormatNumber5(i) + fixedWidth(f.Tag, 3) + fixedWidth(f.Repeatable, 1) + FormatNumber5(kept) +
           FormatNumber5(f.MinLength) + FormatNumber5(f.MaxLength) + " " + f.Selector + " " + f.DefinedMask);
      for (std::int16_t k = 1; k <= f.DataCount; ++k) {
        const FfdValue& v = f.Data[static_cast<std::size_t>(k)];
        if (v.Start < 0) continue;
        line(FormatNumber5(v.Start) + FormatNumber5(v.Length) + FormatNumber5(v.Kind) + FormatNumber5(v.ObsoleteFrom) +
             FormatNumber5(v.ObsoleteTo) + " <" + v.Label + "> " + v.Codes);
      }
    }

    line(kNames[t].variable);
    line(std::to_string(x.VfdLast));
    for (std::int16_t i = 1; i <= x.VfdLast; ++i) {
      const VfdEntry& v = x.Vfd[static_cast<std::size_t>(i)];
      std::string header = "[" + FormatNumber5(i) + fixedWidth(v.Tag, 3) + fixedWidth(v.Repeatable, 1) +
                           fixedWidth(v.FieldObsolete, 1);
      if (v.FieldObsolete == "Y") {
        for (std::int16_t s = 1; s <= v.ObsoleteSpanLast; ++s) {
          const ObsoleteSpan& span = v.ObsoleteSpans[static_cast<std::size_t>(s)];
          header += (s > 1 ? "//" : "") + fixedWidth(span.Year, 4) + span.Formats;
        }
      } else {
        header += "    " + v.Formats;
      }
      line(header + " " + platform::Trim(std::to_string(v.SfdOrderLast) + " " + v.SfdOrderMarked));
      line(FormatNumber5(v.Ind1ObsoleteFrom) + FormatNumber5(v.Ind1ObsoleteTo) + v.Ind1Values);
      line(FormatNumber5(v.Ind2ObsoleteFrom) + FormatNumber5(v.Ind2ObsoleteTo) + v.Ind2Values);
      line(FormatNumber5(v.SfdObsoleteFrom) + FormatNumber5(v.SfdObsoleteTo) + v.Subfields);
      line(v.MandatorySubfields);
      for (std::int16_t g = 1; g <= v.SfdOrderLast; ++g) {
        const SfdOrderGroup& group = v.SfdOrder[static_cast<std::size_t>(g)];
        line(FormatNumber5(group.Kind) + group.Codes);
      }
    }

    line(kNames[t].obsolete);
    line(std::to_string(x.ObsoleteLast));
    for (std::int16_t i = 1; i <= x.ObsoleteLast; ++i) {
      const ObsoleteEntry& o = x.Obsolete[static_cast<std::size_t>(i)];
      line(o.Key + ":" + o.Date + ":" + o.Formats);
    }
    if (!x.MandatoryFields.empty()) {
      line(kNames[t].mandatory);
      line(x.MandatoryFields);
    }
  }
  line(std::string(kEndLine));

  const std::string path = platform::resolveExisting(CompressedTagTableFile());
  std::string error;
  if (!platform::replaceFileContent(path, out, &error))
    platform::raise(platform::comErrorNumber(1), rulex::kSource,
                    "Could not open your compressed tag table file: " + path + " (" + error + ")");
}

bool RulexClassUtf8::ReadCompressedTagTables() {
  ReadFieldOrder(gblsConfigATags, ConfigurationFile("authsup.cfg"));
  ReadFieldOrder(gblsConfigBTags, ConfigurationFile("bibsup.cfg"));
  ReadFieldOrder(gblsConfigHTags, ConfigurationFile("holdsup.cfg"));

  std::ifstream in(platform::resolveExisting(CompressedTagTableFile()), std::ios::binary);
  if (!in) return false;
  std::vector<std::string> all;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    all.push_back(std::move(l));
  }
  // Every section but the mandatory one must come exactly once; the end line closes the file.
  ConfigTags* tables[] = {&gblsConfigBTags, &gblsConfigATags, &gblsConfigHTags};
  std::array<ConfigTags, 3> read;
  std::array<int, 12> seen{};
  std::array<std::string, 3> mandatory;
  std::array<bool, 3> hasMandatory{};
  try {
    Lines lines(std::move(all));
    bool ended = false;
    while (lines.more()) {
      const std::string& name = lines.take();
      if (ended) throw Damaged{};
      if (name == kEndLine) {
        ended = true;
        continue;
      }
      bool known = false;
      for (std::size_t t = 0; t < 3 && !known; ++t) {
        ConfigTags& x = read[t];
        const SectionNames& n = kNames[t];
        if (name == n.pointers) {
          ++seen[t * 4];
          for (TagRange* r : {&x.FfdPointer[0], &x.FfdPointer[1], &x.FfdPointer[2], &x.FfdPointer[3]}) {
            const std::string& l = lines.take();
            if (l.size() != 10) throw Damaged{};
            *r = {number5(l, 0), number5(l, 5)};
          }
          for (TagRange& r : x.VfdPointer) {
            const std::string& l = lines.take();
            if (l.size() != 10) throw Damaged{};
            r = {number5(l, 0), number5(l, 5)};
          }
          known = true;
        } else if (name == n.fixed) {
          ++seen[t * 4 + 1];
          const std::int16_t count = countLine(lines.take());
          x.FfdLast = x.FfdMax = count;
          x.Ffd.assign(static_cast<std::size_t>(count) + 1, FfdEntry{});
          for (std::int16_t i = 1; i <= count; ++i) {
            const std::string& h = lines.take();
            if (h.size() < 26 || h[0] != '[' || number5(h, 1) != i || h[25] != ' ') throw Damaged{};
            FfdEntry& f = x.Ffd[static_cast<std::size_t>(i)];
            f.Tag = h.substr(6, 3);
            f.Repeatable = h.substr(9, 1);
            if (f.Repeatable == " ") f.Repeatable.clear();
            f.DataCount = number5(h, 10);
            f.MinLength = number5(h, 15);
            f.MaxLength = number5(h, 20);
            if (f.DataCount < 0) throw Damaged{};
            const std::string rest = h.substr(26);
            const std::size_t blank = rest.find(' ');
            if (blank == std::string::npos || blank == 0) throw Damaged{};
            f.Selector = rest.substr(0, blank);
            f.DefinedMask = rest.substr(blank + 1);
            f.Data.assign(static_cast<std::size_t>(f.DataCount) + 1, FfdValue{});
            for (std::int16_t k = 1; k <= f.DataCount; ++k) {
              const std::string& e = lines.take();
              if (e.size() < 27 || e.compare(25, 2, " <") != 0) throw Damaged{};
              const std::size_t close = e.find("> ", 27);
              if (close == std::string::npos) throw Damaged{};
              FfdValue& v = f.Data[static_cast<std::size_t>(k)];
              v = {number5(e, 0), number5(e, 5), number5(e, 10), number5(e, 15), number5(e, 20),
                   e.substr(close + 2), e.substr(27, close - 27)};
              if (v.Start < 0) throw Damaged{};
            }
          }
          known = true;
        } else if (name == n.variable) {
          ++seen[t * 4 + 2];
          const std::int16_t count = countLine(lines.take());
          x.VfdLast = x.VfdMax = count;
          x.Vfd.assign(static_cast<std::size_t>(count) + 1, VfdEntry{});
          for (std::int16_t i = 1; i <= count; ++i) {
            const std::string& h = lines.take();
            if (h.size() < 12 || h[0] != '[' || number5(h, 1) != i) throw Damaged{};
            VfdEntry& v = x.Vfd[static_cast<std::size_t>(i)];
            v.Tag = h.substr(6, 3);
            v.Repeatable = h.substr(9, 1);
            v.FieldObsolete = h.substr(10, 1);
            std::string rest;
            if (v.FieldObsolete == "Y") {
              const std::string text = h.substr(11);
              const std::size_t blank = text.find(' ');
              if (blank == std::string::npos) throw Damaged{};
              std::string spans = text.substr(0, blank);
              rest = text.substr(blank + 1);
              v.ObsoleteSpans.assign(1, ObsoleteSpan{});
              while (!spans.empty()) {
                const std::size_t sep = spans.find("//");
                const std::string span = spans.substr(0, sep);
                spans = sep == std::string::npos ? std::string() : spans.substr(sep + 2);
                if (span.size() < 4) throw Damaged{};
                v.ObsoleteSpans.push_back({span.substr(0, 4), span.substr(4)});
                v.Formats += span.substr(4);
                ++v.ObsoleteSpanLast;
              }
            } else {
              if (h.size() < 16 || h.compare(11, 4, "    ") != 0) throw Damaged{};
              const std::string text = h.substr(15);
              const std::size_t blank = text.find(' ');
              if (blank == std::string::npos) throw Damaged{};
              v.Formats = text.substr(0, blank);
              rest = text.substr(blank + 1);
            }
            rest = platform::Trim(rest);
            const std::size_t blank = rest.find(' ');
            const std::string last = rest.substr(0, blank);
            v.SfdOrderLast = countLine(last);
            if (blank != std::string::npos) v.SfdOrderMarked = rest.substr(blank + 1);
            for (auto [from, to, values] : {std::tuple{&v.Ind1ObsoleteFrom, &v.Ind1ObsoleteTo, &v.Ind1Values},
                                            std::tuple{&v.Ind2ObsoleteFrom, &v.Ind2ObsoleteTo, &v.Ind2Values},
                                            std::tuple{&v.SfdObsoleteFrom, &v.SfdObsoleteTo, &v.Subfields}}) {
              const std::string& l = lines.take();
              *from = number5(l, 0);
              *to = number5(l, 5);
              *values = l.substr(10);
            }
            v.MandatorySubfields = lines.take();
            v.SfdOrder.assign(static_cast<std::size_t>(v.SfdOrderLast) + 1, SfdOrderGroup{});
            for (std::int16_t g = 1; g <= v.SfdOrderLast; ++g) {
              const std::string& l = lines.take();
              v.SfdOrder[static_cast<std::size_t>(g)] = {number5(l, 0), l.substr(5)};
            }
          }
          known = true;
        } else if (name == n.obsolete) {
          ++seen[t * 4 + 3];
          const std::int16_t count = countLine(lines.take());
          x.ObsoleteLast = x.ObsoleteMax = count;
          x.Obsolete.assign(static_cast<std::size_t>(count) + 1, ObsoleteEntry{});
          for (std::int16_t i = 1; i <= count; ++i) {
            const std::string& l = lines.take();
            if (!l.empty() && l[0] == '[') throw Damaged{};
            const std::size_t colon = l.find(':');
            if (colon == std::string::npos) continue;  // the entry stays empty
            ObsoleteEntry& o = x.Obsolete[static_cast<std::size_t>(i)];
            o.Key = l.substr(0, colon);
            const std::string rest = l.substr(colon + 1);
            if (const std::size_t second = rest.find(':'); second != std::string::npos) {
              o.Date = rest.substr(0, second);
              o.Formats = rest.substr(second + 1);
            }
          }
          known = true;
        } else if (name == n.mandatory) {
          if (hasMandatory[t]) throw Damaged{};
          hasMandatory[t] = true;
          mandatory[t] = lines.take();
          known = true;
        }
      }
      if (!known) throw Damaged{};
    }
    if (!ended) throw Damaged{};
    for (int s : seen)
      if (s != 1) throw Damaged{};
    // Every index that the tests follow lies inside its array.
    for (const ConfigTags& x : read) {
      auto inside = [](const TagRange& r, std::int16_t last) {
        return (r.First == 0 && r.Last == 0) || (r.First >= 0 && r.Last <= last && r.First <= r.Last + 1);
      };
      for (const TagRange& r : x.FfdPointer)
        if (!inside(r, x.FfdLast)) throw Damaged{};
      for (const TagRange& r : x.VfdPointer)
        if (!inside(r, x.VfdLast)) throw Damaged{};
      auto obsoleteRange = [&x](std::int16_t from, std::int16_t to) {
        return from == -1 || (from >= 1 && to >= from && to <= x.ObsoleteLast);
      };
      for (std::int16_t i = 1; i <= x.FfdLast; ++i)
        for (const FfdValue& v : x.Ffd[static_cast<std::size_t>(i)].Data)
          if (&v != &x.Ffd[static_cast<std::size_t>(i)].Data[0] && !obsoleteRange(v.ObsoleteFrom, v.ObsoleteTo))
            throw Damaged{};
      for (std::int16_t i = 1; i <= x.VfdLast; ++i) {
        const VfdEntry& v = x.Vfd[static_cast<std::size_t>(i)];
        if (!obsoleteRange(v.Ind1ObsoleteFrom, v.Ind1ObsoleteTo) || !obsoleteRange(v.Ind2ObsoleteFrom, v.Ind2ObsoleteTo) ||
            !obsoleteRange(v.SfdObsoleteFrom, v.SfdObsoleteTo))
          throw Damaged{};
      }
    }
  } catch (const Damaged&) {
    return false;
  } catch (const platform::Error&) {
    return false;  // a number past 16 bits
  }

  for (std::size_t t = 0; t < 3; ++t) {
    ConfigTags& x = *tables[t];
    ConfigTags& r = read[t];
    x.FfdLast = r.FfdLast, x.FfdMax = r.FfdMax, x.VfdLast = r.VfdLast, x.VfdMax = r.VfdMax;
    x.ObsoleteLast = r.ObsoleteLast, x.ObsoleteMax = r.ObsoleteMax;
    x.FfdPointer = r.FfdPointer;
    x.VfdPointer = r.VfdPointer;
    x.Ffd = std::move(r.Ffd);
    x.Vfd = std::move(r.Vfd);
    x.Obsolete = std::move(r.Obsolete);
    if (hasMandatory[t]) x.MandatoryFields = mandatory[t];
  }
  // As after the file road: without a common 008 mask the undefined positions are not blanked.
  CompleteBib008Masks(gblsConfigBTags);
  ReadAdditionalConfiguration();
  return true;
}
