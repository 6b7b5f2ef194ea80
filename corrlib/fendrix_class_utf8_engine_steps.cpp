// Engine steps that the engines call through the interface; each stands as a seam until its
// engine is built.
#include "corrlib/fendrix_class_utf8.h"

std::int16_t FendrixClassUtf8::PrivateFendrix_Special490Handling(std::int32_t& /*lPtr*/, std::string& /*sInField*/,
                                                                  std::int16_t& iReturnCode) {
  return iReturnCode;
}

void FendrixClassUtf8::PrivateFendrixSubdivisionOnlyCopyFieldThusFar(std::string& /*sReplacementHeading*/,
                                                                     std::string& /*sBibField*/, std::string& /*sLeft*/,
                                                                     std::int16_t /*iSubdivisions*/) {}

void FendrixClassUtf8::PrivateFendrixSubdivisionOnlyEndgame(std::string& /*sReplacementHeading*/,
                                                            std::string& /*sField*/, std::int16_t& /*iReturnCode*/,
                                                            const std::string& /*sBibField*/,
                                                            const std::string& /*sOriginal*/,
                                                            const std::string& /*sTag*/,
                                                            const std::string& /*sIndicators*/,
                                                            const std::string& /*sOldTag*/,
                                                            const std::string& /*sOldIndicators*/,
                                                            const std::string& /*sSavedField*/) {}

std::int16_t FendrixClassUtf8::PrivateFendrixHandleOldFloaters(std::string& /*sSfc*/, std::string& /*sNextSfc*/,
                                                               std::string& /*sSubfield*/, std::string& /*sBibField*/,
                                                               std::string& /*sSkippedSubfields*/,
                                                               std::string& /*sFloatingSubfields*/) {
  return 0;
}

bool FendrixClassUtf8::PFHOF_DoSubfieldCodesMatch(std::string& sSfc1, std::string& sSfc2) { return sSfc1 == sSfc2; }
