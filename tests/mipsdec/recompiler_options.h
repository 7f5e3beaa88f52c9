#pragma once
#include <gtest/gtest.h>

#include "mipsdec/decoder.h"

namespace mipsdec_test {

// Runs each test under the pseudo-instruction settings of the recompiler (b and negu only)
// and restores the process-wide options afterwards.
class RecompilerOptions : public testing::Test {
protected:
    void SetUp() override {
        saved_ = mipsdec::pseudo_options();
        mipsdec::PseudoOptions recompiler;
        recompiler.bal = recompiler.beqz = recompiler.bnez = recompiler.move = recompiler.not_ = false;
        mipsdec::set_pseudo_options(recompiler);
    }
    void TearDown() override { mipsdec::set_pseudo_options(saved_); }

private:
    mipsdec::PseudoOptions saved_;
};

} // namespace mipsdec_test
