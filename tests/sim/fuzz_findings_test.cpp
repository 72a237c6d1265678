// Inputs the fuzz harnesses found to break a loader, each kept as a case with
// what the loader must make of it. The undefined behaviour some of them caused
// shows in the sanitizer build (SKARN_SANITIZE) and, in every build, in
// test_fuzz_findings, which runs these cases against the model reader
// compiled to trap on undefined behaviour.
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

// "newmtl" with no name copied its name from a view without data: a copy of
// no bytes from no address, which only a build that checks for undefined
// behaviour can see (test_fuzz_findings runs this file against a reader
// compiled to trap on it). Here: the whole record, and the next one.
TEST_F(FuzzFindings, MaterialLineWithoutANameGivesAnEmptyName) {
    ScratchDir::write("lib.mtl", "Kd 1 1 1\nNs -5\nnewmtl\nKd 0.5 0 0\nnewmtl b\n");
    modelTable.models.emplace_back();
    const int m = static_cast<int>(modelTable.models.size()) - 1;
    loadMaterialLibrary(m, "lib.mtl");
    const Model& model = modelTable.models[0];
    ASSERT_EQ(model.materials.size(), 2u);
    // The nameless record takes the values before it (Ns -5 holds at 0), then its own.
    const Material& nameless = model.materials[0];
    EXPECT_EQ(std::string(nameless.name, sizeof nameless.name), std::string(sizeof nameless.name, '\0'));
    EXPECT_EQ(nameless.diffuse[0], 0.5f);
    EXPECT_EQ(nameless.diffuse[1], 0.0f);
    EXPECT_EQ(nameless.diffuse[2], 0.0f);
    EXPECT_EQ(nameless.shininess, 0.0f);
    EXPECT_EQ(nameless.hasTexture, 0);
    const Material& b = model.materials[1];
    EXPECT_EQ(std::string(b.name, sizeof b.name), "b" + std::string(sizeof b.name - 1, '\0'));
    EXPECT_EQ(b.diffuse[0], 0.0f);
    EXPECT_EQ(fakeReportText(), "");
}

}  // namespace
