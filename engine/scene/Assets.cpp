#include "engine/scene/Assets.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "engine/core/Files.h"

namespace engine {

bool Assets::safeName(std::string_view name) {
    if (name.empty() || name.size() > 240 || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view seg =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        for (char ch : seg) {
            bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                      ch == '_' || ch == '-' || ch == '.' || ch == ' ';
            if (!ok) return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string Assets::pathOf(std::string_view name) const {
    if (!safeName(name)) return {};
    std::string path = dir_ + "/" + std::string(name);
    // A safe name can still pass through a link that leads out of the folder.
    namespace fs = std::filesystem;
    std::error_code ec;
    // The weak form accepts a path whose end does not exist, so a missing file is left for the
    // caller to report.
    const fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return {};
    const fs::path root = fs::weakly_canonical(dir_.empty() ? "." : dir_, ec);
    if (ec) return {};
    // Compares whole path elements, so a root of /data/assets does not match /data/assets2/x as a
    // text prefix would.
    const auto left = std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first;
    // A root given with a trailing slash ends in an empty element.
    if (left != root.end() && !(std::next(left) == root.end() && left->empty())) return {};
    return path;
}

bool Assets::exists(std::string_view name) const {
    std::string p = pathOf(name);
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

std::string Assets::refusal(std::string_view name) const {
    return safeName(name) ? dir_ + "/" + std::string(name) + ": a link leads outside " + dir_
                          : "\"" + std::string(name) + "\" is not a valid asset name";
}

std::string Assets::readText(std::string_view name, std::string& out) const {
    std::string p = pathOf(name);
    if (p.empty()) return refusal(name);
    return files::read(p, out);
}

std::string Assets::checkAsset(AssetKind, std::string_view name) const {
    if (name.substr(0, 8) == "builtin:" && name.size() > 8) return {};
    if (usable_.find(name) != usable_.end()) return {};
    if (pathOf(name).empty()) return refusal(name);
    if (!exists(name)) return "no asset \"" + std::string(name) + "\" under " + dir_;
    // Only accepted names are remembered; a missing file is looked up again at the next check.
    usable_.emplace(name);
    return {};
}

} // namespace engine
