// DOS's 8.3 names and the host folders it finds them in: the name forms DOS
// compares, and each folder's listing, read again only when the folder has
// changed. Only the DOS layer includes this.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machinestate.h"

namespace pc::dosnames {

std::string upper(std::string_view text);

// The 11 characters of a name as DOS keeps it ("A.TRK" -> "A       TRK");
// nullopt for names that are no 8.3 name.
std::optional<std::string> fcbname(std::string_view name);

// A name a program passes, in the same form: as DOS does, a base longer than
// eight characters and an extension longer than three are cut, so
// "pcplovtitl.sng" opens PCPLOVTI.SNG.
std::optional<std::string> requestedname(std::string_view name);

// "PCPLOVTI.SNG" back from "PCPLOVTISNG".
std::string fcbtoname(const std::string& fcb);

// A search pattern in the same form: "*" fills its part with "?".
std::optional<std::string> fcbpattern(std::string_view pattern);

bool matches(const std::string& pattern, const std::string& name);

// The folder's 8.3 entries as they are now, sorted by name and host path.
const std::vector<folderentry>& listfolder(dosstate& dos, const std::filesystem::path& folder);

// The host entry in folder whose 8.3 name equals the DOS name, if any; of
// host names that differ only in case, the first.
std::optional<std::filesystem::path> findentry(dosstate& dos, const std::filesystem::path& folder,
                                               const std::string& fcb);

}  // namespace pc::dosnames
