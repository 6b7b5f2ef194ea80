#pragma once
// A readable dump of a whole tag table, one line per member, for comparing with an expected file.

#include <string>

#include "validate/config_tags.h"

inline std::string dumpTagTable(const ConfigTags& t) {
  std::string out;
  auto line = [&out](const std::string& s) { out += s + "\n"; };
  auto n = [](int v) { return std::to_string(v); };
  line("RecordType=" + t.RecordType + " FfdLast=" + n(t.FfdLast) + " FfdMax=" + n(t.FfdMax) + " VfdLast=" +
       n(t.VfdLast) + " VfdMax=" + n(t.VfdMax) + " ObsoleteLast=" + n(t.ObsoleteLast) + " ObsoleteMax=" +
       n(t.ObsoleteMax));
  for (int i = 0; i < 4; ++i) line("FfdPointer " + n(i) + "=" + n(t.FfdPointer[i].First) + "-" + n(t.FfdPointer[i].Last));
  for (int i = 0; i < 10; ++i) line("VfdPointer " + n(i) + "=" + n(t.VfdPointer[i].First) + "-" + n(t.VfdPointer[i].Last));
  line("MandatoryFields=[" + t.MandatoryFields + "]");
  for (int i = 1; i <= t.FfdLast; ++i) {
    const FfdEntry& f = t.Ffd[i];
    line("Ffd " + n(i) + " " + f.Tag + " [" + f.Selector + "] rep=" + f.Repeatable + " len=" + n(f.MinLength) + "," +
         n(f.MaxLength) + " mask=[" + f.DefinedMask + "] data=" + n(f.DataCount) + "/" + n(f.DataMax));
    for (int k = 1; k <= f.DataCount; ++k) {
      const FfdValue& v = f.Data[k];
      line("  " + n(v.Start) + "," + n(v.Length) + " kind=" + n(v.Kind) + " obs=" + n(v.ObsoleteFrom) + "-" +
           n(v.ObsoleteTo) + " [" + v.Label + "] codes=[" + v.Codes + "]");
    }
  }
  for (int i = 1; i <= t.VfdLast; ++i) {
    const VfdEntry& v = t.Vfd[i];
    std::string spans, order;
    for (int s = 1; s <= v.ObsoleteSpanLast; ++s) spans += "(" + v.ObsoleteSpans[s].Formats + "," + v.ObsoleteSpans[s].Year + ")";
    for (int g = 1; g <= v.SfdOrderLast; ++g) order += "(" + n(v.SfdOrder[g].Kind) + "," + v.SfdOrder[g].Codes + ")";
    line("Vfd " + n(i) + " " + v.Tag + " rep=" + v.Repeatable + " obs=" + v.FieldObsolete + " formats=" + v.Formats +
         " spans=" + spans);
    line("  ind1=[" + v.Ind1Values + "] " + n(v.Ind1ObsoleteFrom) + "-" + n(v.Ind1ObsoleteTo) + " ind2=[" +
         v.Ind2Values + "] " + n(v.Ind2ObsoleteFrom) + "-" + n(v.Ind2ObsoleteTo));
    line("  sfd=[" + v.Subfields + "] " + n(v.SfdObsoleteFrom) + "-" + n(v.SfdObsoleteTo) + " mand=[" +
         v.MandatorySubfields + "] order=" + order + " marked=[" + v.SfdOrderMarked + "]");
  }
  for (int i = 1; i <= t.ObsoleteLast; ++i)
    line("Obsolete " + n(i) + " [" + t.Obsolete[i].Key + "] [" + t.Obsolete[i].Date + "] [" + t.Obsolete[i].Formats + "]");
  return out;
}
