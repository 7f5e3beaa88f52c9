/*
 * Pins the JSON text a LoadTile serialises to: member order, unsigned numbers, zeros for members
 * left unset, and no entry for pad.
 */
#include <qeld/textures/tile_descriptor.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace QELD;

TEST(TextureDumpRecords, TileWrittenAsUnsignedMembersInOrderWithoutPad) {
    LoadTile tile;
    tile.fmt = 2;
    tile.siz = 1;
    tile.line = 8;
    tile.uls = 0;
    tile.lrt = 1023;
    tile.masks = 255;
    // Nonzero, so that an entry for it could not pass unnoticed in the dump.
    tile.pad = 7;
    EXPECT_EQ(nlohmann::ordered_json(tile).dump(),
              R"({"fmt":2,"siz":1,"line":8,"tmem":0,"palette":0,"cms":0,"cmt":0,"masks":255,"maskt":0,)"
              R"("shifts":0,"shiftt":0,"uls":0,"ult":0,"lrs":0,"lrt":1023})");
    const nlohmann::ordered_json written = tile;
    for (const auto& member : written.items()) {
        EXPECT_TRUE(member.value().is_number_unsigned()) << member.key();
    }
}

} // namespace
