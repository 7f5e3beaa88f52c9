/*
 * Writes a tile descriptor as a flat JSON object whose keys keep the order of the assignments;
 * nlohmann finds to_json by argument-dependent lookup when a descriptor is converted.
 */
#include <qeld/textures/tile_descriptor.h>

#include <nlohmann/json.hpp>

namespace QELD {

void to_json(nlohmann::ordered_json& value, const TileDescriptor& tile) {
    // Starting from a fresh object discards whatever the value held before.
    value = nlohmann::ordered_json::object();
    value["fmt"] = unsigned(tile.fmt);
    value["siz"] = unsigned(tile.siz);
    value["line"] = unsigned(tile.line);
    value["tmem"] = unsigned(tile.tmem);
    value["palette"] = unsigned(tile.palette);
    value["cms"] = unsigned(tile.cms);
    value["cmt"] = unsigned(tile.cmt);
    value["masks"] = unsigned(tile.masks);
    value["maskt"] = unsigned(tile.maskt);
    value["shifts"] = unsigned(tile.shifts);
    value["shiftt"] = unsigned(tile.shiftt);
    value["uls"] = unsigned(tile.uls);
    value["ult"] = unsigned(tile.ult);
    value["lrs"] = unsigned(tile.lrs);
    value["lrt"] = unsigned(tile.lrt);
}

} // namespace QELD
