// Inputs the fuzz harnesses found to break a loader, each kept as a case with
// what the loader must make of it. The sanitizer build (SKARN_SANITIZE) also
// catches the undefined behaviour some of them caused.
#include <gtest/gtest.h>

#include <string>

#include "app/platform_fake.h"
#include "model/model.h"
#include "tests/sim/scratch_dir.h"

namespace {

class FuzzFindings : public ::testing::Test {
protected:
    void SetUp() override {
        freeAllModels();
        fakeReportText().clear();
    }
    void TearDown() override { freeAllModels(); }
    ScratchDir dir;
};

// "newmtl" with no name copied its name from a view without data.
TEST_F(FuzzFindings, MaterialLineWithoutANameGivesAnEmptyName) {
    ScratchDir::write("lib.mtl", "Kd 1 1 1\nNs -5\nnewmtl\nKd 0.5 0 0\nnewmtl b\n");
    modelTable.models.emplace_back();
    const int m = static_cast<int>(modelTable.models.size()) - 1;
    loadMaterialLibrary(m, "lib.mtl");
    const Model& model = modelTable.models[0];
    ASSERT_EQ(model.materials.size(), 2u);
    EXPECT_STREQ(model.materials[0].name, "");
    EXPECT_FLOAT_EQ(model.materials[0].diffuse[0], 0.5f);
    EXPECT_STREQ(model.materials[1].name, "b");
}

}  // namespace
