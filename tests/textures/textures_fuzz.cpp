#include "textures_fuzz.h"

#include <qeld/textures/dds.h>
#include <qeld/textures/low_mip_cache.h>
#include <qeld/textures/replacement_database.h>

#include <map>
#include <vector>

namespace {

// A pack held in memory, enough for resolving a database.
class MemoryFileSystem final : public QELD::FileSystem {
public:
    MemoryFileSystem() {
        for (const char* name : {"0123456789abcdef.dds", "a/b.png", "GAME#12ab#3#1_all.png", "x.dds", ".dds"}) {
            files_[name] = std::vector<uint8_t>(4, 1);
            names_.push_back(name);
        }
    }
    QELD::FileSystemIterator begin() override { return QELD::FileSystemIterator(std::make_shared<Iterator>(names_, 0)); }
    QELD::FileSystemIterator end() override {
        return QELD::FileSystemIterator(std::make_shared<Iterator>(names_, names_.size()));
    }
    bool load(const std::string& path, uint8_t* destination, uint64_t size) override {
        auto it = files_.find(path);
        if (it == files_.end() || size > it->second.size()) {
            return false;
        }
        std::copy(it->second.begin(), it->second.begin() + std::ptrdiff_t(size), destination);
        return true;
    }
    uint64_t getSize(const std::string& path) override {
        auto it = files_.find(path);
        return it != files_.end() ? it->second.size() : 0;
    }
    bool exists(const std::string& path) override { return files_.count(path) != 0; }
    std::string makeCanonical(const std::string& path) override { return path; }

private:
    class Iterator final : public QELD::FileSystemIteratorImplementation {
    public:
        Iterator(const std::vector<std::string>& names, size_t index) : names_(names), index_(index) {}
        const std::string& value() override { return names_[index_]; }
        void next() override { index_++; }
        bool equals(const QELD::FileSystemIteratorImplementation& other) const override {
            return static_cast<const Iterator&>(other).index_ == index_;
        }

    private:
        const std::vector<std::string>& names_;
        size_t index_;
    };
    std::map<std::string, std::vector<uint8_t>> files_;
    std::vector<std::string> names_;
};

} // namespace

int velkorFuzzDDS(const uint8_t* data, size_t size) {
    QELD::DDS::UploadPlan plan;
    if (QELD::DDS::planUpload(data, size, plan) == QELD::DDS::Error::None && plan.bufferSize <= (64u << 20)) {
        std::vector<uint8_t> buffer(size_t(plan.bufferSize));
        QELD::DDS::fillUpload(plan, data, buffer.data());
    }
    return 0;
}

int velkorFuzzLowMipCache(const uint8_t* data, size_t size) {
    QELD::LowMipMap map;
    map["known"].width = 1;
    uint64_t bytes = 0;
    (void)QELD::LowMipCache::load(data, size, map, bytes);
    return 0;
}

int velkorFuzzDatabase(const uint8_t* data, size_t size) {
    const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) {
        return 0;
    }
    try {
        const QELD::ReplacementDatabase database(value);
        (void)database.toJson().dump();
        MemoryFileSystem fileSystem;
        QELD::ReplacementLayerMap layerMap;
        std::set<std::string> requested;
        database.resolvePaths(fileSystem, 0, layerMap, requested);
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
