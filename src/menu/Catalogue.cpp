#include "menu/Catalogue.h"

#include <algorithm>

#include "core/NameCleaning.h"

namespace wl::menu {

using core::toNFC;

namespace {

constexpr std::string_view kApplicationSuffix = ".app";

bool hasApplicationSuffix(std::string_view entry) {
    return entry.ends_with(kApplicationSuffix);
}

// Every ".app" goes, wherever it stands: "Foo.app.app" is shown as "Foo".
std::string displayName(std::string_view entry) {
    std::string name;
    name.reserve(entry.size());
    while (true) {
        const std::size_t at = entry.find(kApplicationSuffix);
        name.append(entry.substr(0, at));
        if (at == std::string_view::npos) {
            return name;
        }
        entry.remove_prefix(at + kApplicationSuffix.size());
    }
}

struct SortableName {
    std::string name;
    std::string sortKey;  // NFC bytes: Unicode scalar order of the composed form
};

// Display names of the entries that carry the suffix, in the catalogue's order. The sort is
// stable so that entries giving the same name keep their listing order.
std::vector<std::string> sortedDisplayNames(const std::vector<std::string>& entries) {
    std::vector<SortableName> names;
    for (const std::string& entry : entries) {
        if (hasApplicationSuffix(entry)) {
            std::string name = displayName(entry);
            std::string key = toNFC(name);
            names.push_back({std::move(name), std::move(key)});
        }
    }
    std::stable_sort(names.begin(), names.end(), [](const SortableName& a, const SortableName& b) {
        return a.sortKey < b.sortKey;
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (SortableName& entry : names) {
        sorted.push_back(std::move(entry.name));
    }
    return sorted;
}

// 64-bit FNV-1a: fixed for the run (and beyond), so tags agree between a build and the switch
// actions that follow it.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

Catalogue::Catalogue(platform::FileListing& fileListing, platform::Workspace& workspace)
    : fileListing_(fileListing), workspace_(workspace) {}

std::vector<InstalledApplication> Catalogue::fetchInstalledApplications() {
    platform::FileListing& listing = fileListing_;
    const std::optional<std::vector<std::string>> entries = listing.contentsOfApplicationsFolder();
    if (!entries) {
        return {};
    }
    const std::string folder = listing.applicationsFolderPath();
    std::vector<InstalledApplication> catalogue;
    for (std::string& name : sortedDisplayNames(*entries)) {
        platform::ImageRef icon =
            workspace_.iconForFile(folder + "/" + name + std::string(kApplicationSuffix));
        catalogue.push_back({std::move(name), std::move(icon)});
    }
    return catalogue;
}

std::optional<std::string> Catalogue::fetchAppNameByTag(std::int64_t tag) {
    for (InstalledApplication& app : fetchInstalledApplications()) {
        if (tagForName(app.name) == tag) {
            return std::move(app.name);
        }
    }
    return std::nullopt;
}

std::int64_t Catalogue::tagForName(std::string_view name) {
    // Canonically equivalent spellings of one name must give one tag.
    return static_cast<std::int64_t>(fnv1a(toNFC(name)));
}

}  // namespace wl::menu
