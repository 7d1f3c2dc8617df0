// Weak stand-ins, so that the filter links while the import driver, the preferences
// and the screens are being written elsewhere. Each real definition replaces its
// stand-in; this file goes once they have all landed.
#include <memory>
#include <string>

#include "app/import_driver.h"
#include "app/import_options.h"
#include "app/job.h"
#include "app/preferences.h"
#include "ui/screens.h"

#define WXR_HOSTLINK_PENDING __attribute__((weak))

namespace wxr {
WXR_HOSTLINK_PENDING std::int16_t RunImportJob(ImportJob& job, std::string_view) {
    job.setResultPath("");
    return -1;
}
WXR_HOSTLINK_PENDING void ReadPreferences(ImportOptions&, const Profile&) {}
WXR_HOSTLINK_PENDING std::string ReadLastDirectory(const Profile&) { return "*.pfb"; }
WXR_HOSTLINK_PENDING ImportOptions ImportOptions::Defaults() { return ImportOptions{}; }
WXR_HOSTLINK_PENDING std::unique_ptr<ProgressScreen> MakeProgressScreen() { return nullptr; }
WXR_HOSTLINK_PENDING std::unique_ptr<MessageScreen> MakeMessageScreen() { return nullptr; }
}  // namespace wxr
