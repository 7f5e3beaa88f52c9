#include "n64velkor/decoder_config.h"

#include <gtest/gtest.h>

#include "mipsdec/decoder.h"

namespace {

using mipsdec::InstrId;

TEST(DecoderConfig, ModDecoderSettings) {
    mipsdec::set_pseudo_options(mipsdec::PseudoOptions{});
    ASSERT_EQ(mipsdec::decode_id(0x00A03025), InstrId::move);
    velkor::mods::configure_mips_decoder();
    EXPECT_EQ(mipsdec::decode_id(0x10000003), InstrId::b);    // beq $zero, $zero
    EXPECT_EQ(mipsdec::decode_id(0x00031023), InstrId::negu); // subu $v0, $zero, $v1
    EXPECT_EQ(mipsdec::decode_id(0x10800003), InstrId::beq);  // beq $a0, $zero
    EXPECT_EQ(mipsdec::decode_id(0x14800003), InstrId::bne);  // bne $a0, $zero
    EXPECT_EQ(mipsdec::decode_id(0x00A03025), InstrId::or_);  // or $a2, $a1, $zero
    EXPECT_EQ(mipsdec::decode_id(0x00A03027), InstrId::nor);  // nor $a2, $a1, $zero
    EXPECT_EQ(mipsdec::decode_id(0x04110005), InstrId::bgezal);
    EXPECT_EQ(mipsdec::decode_id(0x00000000), InstrId::nop);
}

} // namespace
