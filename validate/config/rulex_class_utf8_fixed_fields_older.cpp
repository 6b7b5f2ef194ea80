#include <string>
#include <string_view>

#include "common/ini.h"
#include "common/utli_misc_non_utf8.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "validate/config/fixed_field_helpers.h"
#include "validate/rulex_class_utf8.h"

namespace {

// Where a stanza's value lists lie.
enum class Lists { BibFix, AuthFix, HoldFix, BibSup, AuthSup, HoldSup, Country, Lang, BibFix1999, AuthFix1999 };

struct Stanza {
  const char* selector;
  const char* items;
  Lists lists;
};

// The 007 categories, each with one or two stanzas (value lists in bmarcfix.cfg unless said).
struct Category {
  char letter;
  Stanza stanzas[2];
};

constexpr Category kCategories[] = {
    {'a', {{"a", "MapMaterial 1 1 1//MapAspect 2 1 1//MapColor 3 1 1//MapMedium 4 1 1//MapReproduction 5 1 1//MapDetails 6 1 1//MapPosNeg 7 1 1", Lists::BibFix}, {}}},
    {'c', {{"c", "ComputerMaterial 1 1 1//ComputerReproduction 2 1 1//ComputerColor 3 1 1//ComputerDimensions 4 1 1//ComputerSound 5 1 1", Lists::BibFix},
           {"c", "ComputerImageBitDepth 6 3 8//ComputerFileFormats 9 1 1//ComputerQATarget 10 1 1//ComputerAntecedent 11 1 1//ComputerCompression 12 1 1//ComputerReformattingQuality 13 1 1", Lists::BibFix1999}}},
    {'d', {{"d", "GlobeMaterial 1 1 1//GlobeAspect 2 1 1//GlobeColor 3 1 1//GlobeMedium 4 1 1//GlobeReproduction 5 1 1", Lists::BibFix}, {}}},
    {'f', {{"f", "TacMaterial 1 1 1//TacBrailleWriting 3 2 2//TacContraction 5 1 1//TacBrailleMusic 6 3 2//TacSpecPhysicalChar 9 1 1", Lists::BibFix1999}, {}}},
    {'g', {{"g", "ProjGraphMaterial 1 1 1//ProjGraphAspect 2 1 1//ProjGraphColor 3 1 1//ProjGraphEmulsion 4 1 1//ProjGraphSound 5 1 1//ProjGraphMedium 6 1 1//ProjGraphDimensions 7 1 1//ProjGraphSupport 8 1 1", Lists::BibFix}, {}}},
    {'h', {{"h", "MicroformMaterial 1 1 1//MicroformAspect 2 1 1//MicroformPosNeg 3 1 1//MicroformDimensions 4 1 1//MicroformRange 5 1 1//MicroformColor 9 1 1//MicroformEmulsion 10 1 1//MicroformGeneration 11 1 1//MicroformBase 12 1 1", Lists::BibFix}, {}}},
    {'k', {{"k", "NonProjMaterial 1 1 1//NonProjAspect 2 1 1//NonProjColor 3 1 1//NonProjPrimary 4 1 1//NonProjSecondary 5 1 1", Lists::BibFix}, {}}},
    {'m', {{"m", "MotionPicMaterial 1 1 1//MotionPicAspect 2 1 1//MotionPicColor 3 1 1//MotionPicFormat 4 1 1//MotionPicSound 5 1 1//MotionPicMedium 6 1 1//MotionPicDimensions 7 1 1//MotionPicConfiguration 8 1 1//MotionPicElements 9 1 1//MotionPicPosNeg 10 1 1//MotionPicGeneration 11 1 1//MotionPicBase 12 1 1//MotionPicCategories 13 1 1//MotionPicColorStock 14 1 1//MotionPicDeterioration 15 1 1//MotionPicCompleteness 16 1 1", Lists::BibFix},
           {"m", "MotionPicInspection 17 6 2", Lists::BibSup}}},
    {'o', {{"o", "KitMaterial 1 1 1", Lists::BibFix1999}, {}}},
    {'q', {{"q", "NotatedMusicMaterialMaterial 1 1 1", Lists::BibFix1999}, {}}},
    {'s', {{"s", "SoundMaterial 1 1 1//SoundAspect 2 1 1//SoundSpeed 3 1 1//SoundPlaybackChannel 4 1 1//SoundGroove 5 1 1//SoundDimensions 6 1 1//SoundTapeWidth 7 1 1//SoundTapeConfiguration 8 1 1//SoundKindOfDisc 9 1 1//SoundKindOfMaterial 10 1 1//SoundKindOfCutting 11 1 1//SoundPlaybackCharacter 12 1 1//SoundCapture 13 1 1", Lists::BibFix}, {}}},
    {'t', {{"t", "TextMaterial 1 1 1", Lists::BibFix}, {}}},
    {'v', {{"v", "VideoMaterial 1 1 1//VideoAspect 2 1 1//VideoColor 3 1 1//VideoFormat 4 1 1//VideoSound 5 1 1//VideoMedium 6 1 1//VideoDimensions 7 1 1//VideoPlayback 8 1 1", Lists::BibFix}, {}}},
    {'z', {{"z", "UnspecifiedMaterial 1 1 1", Lists::BibFix}, {}}},
};
// Remote-sensing images: the stanza differs by version; value lists in bibsup.cfg.
constexpr const char* kRemote1999 =
    "RemoteSensImageMaterial 1 1 1//RemoteSensImageAltitude 3 1 1//RemoteSensImageAttitude 4 1 1//RemoteSensImageCloud 5 1 1//RemoteSensImageConstruction 6 1 1//RemoteSensImageUse 7 1 1//RemoteSensImageSensor 8 1 1//RemoteSensImageData 9 2 1";
constexpr const char* kRemoteEarlier =
    "RemoteSMD 1 1 1//RemoteAspect 2 1 1//RemoteAltitude 3 1 1//RemoteAttitude 4 1 1//RemoteCloudCover 5 1 1//RemotePlatformConstruction 6 1 1//RemotePlatformUse 7 1 1//RemoteSensor 8 1 1//RemoteDataType 9 2 1";
constexpr const char* kTactile =
    "TactileMaterial 1 1 1//TactileClass 3 2 2//TactileLevel 5 1 1//TactileMusic 6 3 2//TactileSpecial 9 1 1";

constexpr Stanza kBib008Common[] = {
    {"BDFMPSU", "DateEntered 0 6 2", Lists::BibSup},
    {"BDFMPSU", "008PublicationStatus 6 1 1", Lists::BibFix},
    {"BDFMPSU", "Date1 7 4 5//Date2 11 4 6", Lists::BibSup},
    {"BDFMPSU", "Country 15 3 1", Lists::Country},
    {"BDFMPSU", "Language 35 3 1", Lists::Lang},
    {"BDFMPSU", "008ModifiedRecord 38 1 1//008CatalogingSource 39 1 1", Lists::BibFix},
};
constexpr Stanza kBib008Formats[] = {
    {"B", "BooksIllustrations 18 4 2//BooksAudience 22 1 1//BooksItem 23 1 1//BooksContents 24 4 2//BooksGovtPub 28 1 1//BooksConfPub 29 1 1//BooksFestschrift 30 1 1//BooksIndex 31 1 1//BooksLiteraryForm 33 1 1//BooksBiography 34 1 1", Lists::BibFix},
    {"D", "ComputerFrequency 18 1 1//ComputerRegularity 19 1 1//ComputerAudience 22 1 1//ComputerTypeOfFile 26 1 1//ComputerGovtPub 28 1 1", Lists::BibFix},
    {"F", "VisualRunningTime 18 3 3//VisualAudience 22 1 1//VisualMatter 23 5 2//VisualGovtPub 28 1 1//VisualMaterial 33 1 1//VisualTechnique 34 1 1", Lists::BibFix},
    {"M", "MusicComposition 18 2 1//MusicFormat 20 1 1//MusicAudience 22 1 1//MusicItem 23 1 1//MusicMatter 24 6 2//MusicText 30 2 2", Lists::BibFix},
    {"P", "MapsRelief 18 4 2//MapsProjection 22 2 1//MapsPrimeMeridian 24 1 1//MapsMaterial 25 1 1//MapsGovtPub 28 1 1//MapsIndex 31 1 1//MapsFormat 33 2 2", Lists::BibFix},
    {"S", "SerialsFrequency 18 1 1//SerialsRegularity 19 1 1//SerialsISSN 20 1 1//SerialsTypeOfSerial 21 1 1//SerialsOriginalItem 22 1 1//SerialsItem 23 1 1//SerialsNature 24 1 1//SerialsContents 25 3 2//SerialsGovtPub 28 1 1//SerialsConfPub 29 1 1//SerialsAlphabet 33 1 1//SerialsTypeOfEntry 34 1 1", Lists::BibFix},
    {"U", "MixedItem 23 1 1", Lists::BibFix},
};
constexpr Stanza kAuth008[] = {
    {"A", "008Subdivision 6 1 1//008Romanization 7 1 1//008LanguageOfCatalog 8 1 1//008KindOfRecord 9 1 1//008CatalogingRules 10 1 1//008SubjectHeading 11 1 1//008TypeOfSeries 12 1 1//008NumberedSeries 13 1 1//008HeadingMain 14 1 1//008HeadingSubject 15 1//008HeadingSeries 16 1//008SubjectSubdivision 17 1 1//008GovtAgency 28 1 1//008Reference 29 1 1//008RecordUpdate 31 1 1//008PersonalName 32 1 1//008Level 33 1 1//008Modified 38 1 1//008CatalogingSource 39 1 1", Lists::AuthFix},
    {"A", "008LanguageOfCatalog 8 1 1", Lists::AuthFix1999},
    {"A", "008HeadingUseMainOrAddedEntry 14 1 1//008HeadingUseSubjectEntry 15 1 1//008HeadingUseSeriesEntry 16 1 1", Lists::AuthSup},
};
constexpr const char* kHold008 =
    "008IntentToCancelDate 8 4 5//008GeneralRetentionPolicy 12 1 1//008NumberOfCopiesReported 17 3 2//008Language 22 3 7//008SeparateOrCompositeCopyReport 25 1 1//008DateOfReport 26 6 2";

}  // namespace

// The file of a stanza's value lists; the version decides the lists of the 1999 items.
namespace {

std::string listsFile(Lists lists, bool v1999, const std::string& child, const std::string& parent,
                      const std::string& config) {
  switch (lists) {
    case Lists::BibFix: return platform::joinPath(parent, "bmarcfix.cfg");
    case Lists::AuthFix: return platform::joinPath(child, "amarcfix.cfg");
    case Lists::HoldFix: return platform::joinPath(child, "hmarcfix.cfg");
    case Lists::BibSup: return platform::joinPath(config, "bibsup.cfg");
    case Lists::AuthSup: return platform::joinPath(config, "authsup.cfg");
    case Lists::HoldSup: return platform::joinPath(config, "holdsup.cfg");
    case Lists::Country: return platform::joinPath(parent, "country.cfg");
    case Lists::Lang: return platform::joinPath(parent, "lang.cfg");
    case Lists::BibFix1999: return platform::joinPath(v1999 ? parent : config, v1999 ? "bmarcfix.cfg" : "bibsup.cfg");
    case Lists::AuthFix1999: return platform::joinPath(v1999 ? child : config, v1999 ? "amarcfix.cfg" : "authsup.cfg");
  }
  return {};
}

}  // namespace

// The file of a stanza's value lists for this object's folders and version.
#define RULEX_LISTS(l) \
  listsFile((l), VgerMajorVersion_ > 1998, m_sTagTablePath, m_sTagTableParentPath, m_sConfigurationFilePath)

void RulexClassUtf8::ReadLeaderElements(ConfigTags& table, const std::string& recordType) {
  table.FfdPointer[0].First = static_cast<std::int16_t>(table.FfdLast + 1);
  auto enter = [&](const std::string& selector, std::string stanza, Lists lists) {
    AddValues(table, selector, "000", stanza, RULEX_LISTS(lists));
  };
  if (recordType == "B") {
    enter("BDFMPSU", "000Status 5 1 1//000Type 6 1 1//000BibLevel 7 1 1//000ArchivalControl 8 1 1//000EncLevel 17 1 1//000CatForm 18 1 1", Lists::BibFix);
    enter("BDFMPSU", "000LinkedRecordRequirement 19 1 1", Lists::BibSup);
  } else if (recordType == "A") {
    enter("A", "000Status 5 1 1//000Type 6 1 1//000EncLevel 17 1 1", Lists::AuthFix);
  } else if (recordType == "H") {
    enter("H", "000Status 5 1 1//000Type 6 1 1//000EncLevel 17 1 1", Lists::HoldFix);
    if (VgerMajorVersion_ > 1998)
      enter("H", "000ItemInfoInRecord 18 1 1", Lists::HoldFix);
    else
      enter("H", "000ItemInformationInRecord 18 1 1", Lists::HoldSup);
  } else {
    return;
  }
  table.FfdPointer[0].Last = table.FfdLast;
  ReadLeaderObsoleteCodes(table, recordType);
}

void RulexClassUtf8::ReadBib007Elements(ConfigTags& table) {
  table.FfdPointer[2].First = static_cast<std::int16_t>(table.FfdLast + 1);
  const std::string bmarcfix = RULEX_LISTS(Lists::BibFix);
  const std::int16_t n =
      platform::CInt(platform::Val(Ini::ReadIniKey(bmarcfix, "007CategoryOfMaterial", "MaxCodes", "0", 80)));
  for (std::int16_t k = 0; k < n; ++k) {
    const std::string value = Ini::ReadIniKey(bmarcfix, "007CategoryOfMaterial", std::to_string(k), "NONE", 80);
    if (value == "NONE" || value.empty()) continue;
    const char letter = value[0];
    bool known = false;
    if (letter == 'r') {
      std::string stanza = VgerMajorVersion_ > 1998 ? kRemote1999 : kRemoteEarlier;
      AddValues(table, "r", "007", stanza, RULEX_LISTS(Lists::BibSup));
      known = true;
    }
    for (const Category& c : kCategories) {
      if (c.letter != letter) continue;
      known = true;
      for (const Stanza& s : c.stanzas) {
        if (!s.items) continue;
        std::string stanza = s.items;
        AddValues(table, s.selector, "007", stanza, RULEX_LISTS(s.lists));
      }
    }
    if (!known) continue;
    if (letter == 'h') {
      // The reduction ratio: free text, added by hand.
      FfdEntry& d = table.Ffd[static_cast<std::size_t>(table.FfdLast)];
      try {
        const std::int16_t count = static_cast<std::int16_t>(d.DataCount + 1);
        rulex::growByTen(d.Data, count, d.DataMax);
        d.DataCount = count;
        FfdValue& v = d.Data[static_cast<std::size_t>(count)];
        v = FfdValue{};
        v.Start = 7;
        v.Length = 3;
        v.Kind = 4;
        const std::string label = Ini::ReadIniKey(RULEX_LISTS(Lists::BibSup), "007h", "06", "NONE", 100);
        if (label != "NONE") v.Label = label;
      } catch (const std::exception& e) {
        platform::MsgBox(std::string("Attempting to resize: X.Ffd(X.FfdLast).Data(X.Ffd(X.FfdLast).DataMax)\n") +
                             e.what(),
                         0, "RTTVBib007");
        return;
      }
    }
    table.FfdPointer[2].Last = table.FfdLast;
    ReadObsoleteFixedFieldCodes(table, "007", std::string(1, letter));
  }
  // The tactile items join the tactile-material ("f") definition when the loop made one.
  for (std::int16_t i = table.FfdPointer[2].First; i >= 1 && i <= table.FfdLast; ++i) {
    if (table.Ffd[static_cast<std::size_t>(i)].Selector != "f") continue;
    std::string stanza = kTactile;
    AddValues(table, "f", "007", stanza, RULEX_LISTS(Lists::BibSup));
    table.FfdPointer[2].Last = table.FfdLast;
    ReadObsoleteFixedFieldCodes(table, "007", "f");
    break;
  }
  table.FfdPointer[2].Last = table.FfdLast;
}

void RulexClassUtf8::ReadBib008Elements(ConfigTags& table) {
  table.FfdPointer[3].First = static_cast<std::int16_t>(table.FfdLast + 1);
  for (const Stanza& s : kBib008Common) {
    std::string stanza = s.items;
    AddValues(table, s.selector, "008", stanza, RULEX_LISTS(s.lists));
  }
  ReadObsoleteFixedFieldCodes(table, "008", "BDFMPSU");
  for (const Stanza& s : kBib008Formats) {
    std::string stanza = s.items;
    AddValues(table, s.selector, "008", stanza, RULEX_LISTS(s.lists));
    const std::string_view format = s.selector;
    if (format == "F" || format == "P") {
      const bool v1999 = VgerMajorVersion_ > 1998;
      std::string item = format == "F" ? (v1999 ? "VisualItem 29 1 1" : "VisualForm 29 1 1")
                                       : (v1999 ? "MapsItem 29 1 1" : "MapsForm 29 1 1");
      AddValues(table, s.selector, "008", item, RULEX_LISTS(v1999 ? Lists::BibFix : Lists::BibSup));
    }
    ReadObsoleteFixedFieldCodes(table, "008", s.selector);
  }
  table.FfdPointer[3].Last = table.FfdLast;
  CompleteBib008Masks(table);
  MakeBib006Elements();
}

void RulexClassUtf8::ReadAuthHold008Elements(ConfigTags& table, const std::string& recordType) {
  table.FfdPointer[3].First = static_cast<std::int16_t>(table.FfdLast + 1);
  if (recordType == "H") {
    const std::string hmarcfix = RULEX_LISTS(Lists::HoldFix);
    std::string name = Ini::ReadIniKey(hmarcfix, "008Code", "a", "NONE", 500);
    if (const std::size_t comma = name.rfind(','); comma != std::string::npos) name = platform::Trim(name.substr(comma + 1));
    // Each key line of the named section is one stanza item.
    std::string lines = Ini::ReadIniSection(hmarcfix, name, "\t"), line, stanza;
    while (!lines.empty()) {
      UtliMiscNonUtf8::SplitAtSeparator(lines, line, "\t");
      std::int16_t eq = 0;
      if (!Ini::IsIniKeyLine(line, eq)) continue;
      if (!stanza.empty()) stanza += "//";
      stanza += platform::Trim(line.substr(static_cast<std::size_t>(eq)));
    }
    AddValues(table, "H", "008", stanza, hmarcfix);
    ReadObsoleteFixedFieldCodes(table, "008", "H");
    std::string builtIn = kHold008;
    AddValues(table, "H", "008", builtIn, RULEX_LISTS(Lists::HoldSup));
    ReadObsoleteFixedFieldCodes(table, "008", "H");
  } else {
    for (const Stanza& s : kAuth008) {
      std::string stanza = s.items;
      AddValues(table, "A", "008", stanza, RULEX_LISTS(s.lists));
      ReadObsoleteFixedFieldCodes(table, "008", recordType);
    }
  }
  table.FfdPointer[3].Last = table.FfdLast;
}
