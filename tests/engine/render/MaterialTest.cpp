/*
 * Checks materials as plain property holders, as JSON files loaded by name, and as objects shared
 * between renderers. The scene fixture builds a temporary resource root with one texture and one
 * material and puts it ahead of the normal roots, so loads by name find these files. The renderer
 * tests then show when a material stays shared and when asking for it makes a private copy.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/EngineTypes.h"
#include "engine/core/Resources.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "tests/common/SceneFixture.h"
#include "tests/common/TempFolder.h"

using namespace engine;

namespace {

TEST(Material, KeywordsAndProperties) {
    Material m("Panel");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
    m.EnableKeyword("_EMISSION");
    // Enabling a keyword twice must list it once, and disabling one that is absent, further down,
    // changes nothing.
    m.EnableKeyword("_EMISSION");
    m.EnableKeyword("_NORMALMAP");
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(m.ShaderKeywords(), (std::vector<std::string>{"_EMISSION", "_NORMALMAP"}));
    m.DisableKeyword("_EMISSION");
    m.DisableKeyword("_NOT_THERE");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(m.ShaderKeywords(), (std::vector<std::string>{"_NORMALMAP"}));

    // This property name writes through to the color member, while other colour names are kept as
    // separate properties.
    m.SetColor("_Color", {1, 0, 0, 1});
    EXPECT_EQ(m.color, glm::vec4(1, 0, 0, 1));
    m.SetColor("_EmissionColor", {0, 0, 1, 1});
    EXPECT_EQ(m.GetColor("_EmissionColor"), glm::vec4(0, 0, 1, 1));
    m.SetFloat("_Glossiness", 0.25f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.25f);
    // A float that was never set reads as zero instead of failing.
    EXPECT_FLOAT_EQ(m.GetFloat("_Unset"), 0.0f);
    auto mask = std::make_shared<Texture>(2, 2);
    m.SetTexture("_DirtMask", mask);
    EXPECT_EQ(m.GetTexture("_DirtMask"), mask);
    EXPECT_EQ(m.MainTexture(), nullptr);
    EXPECT_TRUE(m.HasProperty("_DirtMask"));
    EXPECT_FALSE(m.HasProperty("_MainTex"));
}

TEST(Material, EveryShippedMaterialLoads) {
    RegisterTypes();
    LogCapture log;
    int count = 0;
    for (auto& root : Resources::Roots()) {
        std::error_code ec;
        // With the error code, a root that has no materials folder gives an empty loop instead of
        // an exception.
        for (auto& entry : std::filesystem::directory_iterator(root / "materials", ec)) {
            if (entry.path().extension() != ".json") continue;
            ++count;
            EXPECT_NE(Resources::Load<Material>(entry.path().stem().string()), nullptr)
                << entry.path() << "\n" << testing::PrintToString(log.Texts());
        }
    }
    // Keeps the test from passing without having loaded anything, for instance when the roots
    // point to the wrong place.
    EXPECT_GT(count, 0);
}

class MaterialScene : public testing_support::SceneFixture {
protected:
    // The roots are copied in the initialiser list, before the body adds the temporary folder, so
    // the destructor can restore the list without it.
    MaterialScene() : roots(engine::Resources::Roots()) {
        for (const char* dir : {"materials", "textures"}) std::filesystem::create_directories(folder / dir);
        // The material below refers to this texture by name, and a material whose texture cannot
        // be found is refused, so the file has to be there before the first load.
        Texture(4, 4, {0, 1, 0, 1}).SavePng((folder / "textures" / "Mask.png").string());
        Write("Dirty", R"({"shader":"Cleaning","color":[0.5,0.5,0.5],"textures":{"_DirtMask":"Mask"},
                           "floats":{"_Glossiness":0.2},"colors":{"_EmissionColor":[1,1,0]},"keywords":["_EMISSION"]})");
        Resources::AddRootFirst(folder.Path());
    }
    ~MaterialScene() override { Resources::SetRoots(roots); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / "materials" / (name + ".json")) << text;
    }
    test::TempFolder folder;
    std::vector<std::filesystem::path> roots;
};

TEST_F(MaterialScene, MaterialFileIsRead) {
    auto m = Resources::Load<Material>("Dirty");
    ASSERT_NE(m, nullptr) << testing::PrintToString(log->Texts());
    EXPECT_EQ(m->name, "Dirty");
    EXPECT_EQ(m->shader, "Cleaning");
    // The file gives three colour components; the missing alpha becomes 1.
    EXPECT_EQ(m->color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    ASSERT_NE(m->GetTexture("_DirtMask"), nullptr);
    // Both loads give the same object, so a texture named in a material is the shared one and not
    // a private copy.
    EXPECT_EQ(m->GetTexture("_DirtMask"), Resources::Load<Texture>("Mask"));
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.2f);
    EXPECT_EQ(m->GetColor("_EmissionColor"), glm::vec4(1, 1, 0, 1));
    EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
}

TEST_F(MaterialScene, BrokenMaterialFilesAreRefusedWithWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"textures":{"_MainTex":"Nowhere"}})", "textures._MainTex: no texture named 'Nowhere'"},
        {R"({"colour":[1,1,1]})", "colour: unknown member"},
        {R"({"color":"red"})", "color: expected"},
        {R"({"keywords":"_EMISSION"})", "keywords: expected a list"},
        {R"({"floats":{"_Glossiness":"shiny"}})", "floats._Glossiness: expected a number"},
        {R"([1,2)", "not a JSON object"},
    };
    int n = 0;
    for (auto& [text, reason] : cases) {
        // A new name for each case ties the "Could not load" line to this file, since the log
        // keeps the lines of earlier cases.
        std::string name = "Broken" + std::to_string(n++);
        Write(name, text);
        EXPECT_EQ(Resources::Load<Material>(name), nullptr) << text;
        EXPECT_TRUE(log->ContainsPart("Could not load material '" + name + "'")) << text;
        EXPECT_TRUE(log->ContainsPart(reason)) << text << "\n" << testing::PrintToString(log->Texts());
    }
}

TEST_F(MaterialScene, GetMaterialGivesTheRendererItsOwnCopy) {
    LoadSceneText(R"({"objects":[
      {"name":"A","components":[{"type":"MeshFilter","sharedMesh":"Primitive/Box"},
                                 {"type":"MeshRenderer","materials":["Dirty"]}]},
      {"name":"B","components":[{"type":"MeshRenderer","materials":["Dirty"]}]}]})");
    // Asks for the base type, so the lookup also finds a component of a derived class.
    auto* a = runtime->Find("A")->GetComponent<Renderer>();
    auto* b = runtime->Find("B")->GetComponent<MeshRenderer>();
    ASSERT_NE(a, nullptr);
    auto shared = b->SharedMaterial();
    ASSERT_EQ(a->SharedMaterial(), shared);

    // The first call makes a copy for this renderer and later calls return that copy. Changes to
    // its keywords and textures therefore reach neither the shared material nor the other
    // renderer.
    auto own = a->GetMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->GetMaterial(), own);
    EXPECT_EQ(own->name, "Dirty (Instance)");
    own->DisableKeyword("_EMISSION");
    own->SetTexture("_DirtMask", std::make_shared<Texture>(1, 1));
    EXPECT_TRUE(shared->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(shared->GetTexture("_DirtMask"), Resources::Load<Texture>("Mask"));
    EXPECT_EQ(b->SharedMaterial(), shared);

    auto clean = std::make_shared<Material>("Clean");
    // Setting a material ends the renderer's hold on its earlier copy, so the next GetMaterial
    // copies the new one rather than returning the old.
    a->SetMaterial(clean);
    EXPECT_EQ(a->SharedMaterial(), clean);
    auto cleanCopy = a->GetMaterial();
    EXPECT_NE(cleanCopy, clean) << "a material set from outside is copied on request";
    EXPECT_EQ(cleanCopy->name, "Clean (Instance)");
}

TEST_F(MaterialScene, ALineWithoutMaterialGetsAFreshOne) {
    auto* go = GameObject::Create("Line");
    auto* line = go->AddComponent<LineRenderer>();
    auto m = line->GetMaterial();
    ASSERT_NE(m, nullptr);
    // With nothing to copy, GetMaterial creates a material and attaches it, so this texture lands
    // on the one the line really uses.
    m->SetTexture(Material::MainTex, std::make_shared<Texture>(1, 1));
    EXPECT_EQ(line->SharedMaterial(), m);
}

}  // namespace
