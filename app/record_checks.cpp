#include "app/record_checks.h"

#include "app/batch_run.h"
#include "marc/utf8_marc_record_class.h"

void GuardSevereFormat(const std::function<void()>& step) {
  try {
    step();
  } catch (const SevereFormatError&) {
    throw;
  } catch (const VerificationError&) {
    throw;
  } catch (const platform::Error& e) {
    throw SevereFormatError(e);
  }
}

void GuardVerification(const std::function<void()>& step) {
  try {
    step();
  } catch (const SevereFormatError&) {
    throw;
  } catch (const VerificationError&) {
    throw;
  } catch (const platform::Error& e) {
    throw VerificationError(e);
  }
}

void HandOverOnlyChecks::CheckRecord(BatchRun& run) {
  GuardSevereFormat([&] {
    if (run.Record().MarcRecordOut().empty())
      platform::raise(platform::kInvalidPropertyValue, "Rulex",
                      "Invalid value for MarcRecordIn property: the record has no fields");
  });
}
