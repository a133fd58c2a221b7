#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Resources.h"

namespace {

struct Blob {
    std::string name;
    std::shared_ptr<Blob> part;  // a resource may hold another
};

TEST(ResourcesUnload, OnlyWhatNothingHoldsIsDropped) {
    engine::Resources::ClearCache();
    int loads = 0;
    engine::Resources::RegisterLoader<Blob>([&](const std::string& name) {
        ++loads;
        return std::make_shared<Blob>(Blob{name, nullptr});
    });
    auto held = engine::Resources::Load<Blob>("held");
    auto inner = engine::Resources::Load<Blob>("inner");
    engine::Resources::Load<Blob>("loose");
    auto outer = engine::Resources::Load<Blob>("outer");
    outer->part = inner;
    inner.reset();
    outer.reset();
    ASSERT_EQ(loads, 4);

    // "outer" and "loose" are held by the cache alone; "inner" still by "outer" while it lives.
    EXPECT_EQ(engine::Resources::UnloadUnusedAssets(), 2);
    EXPECT_EQ(engine::Resources::Load<Blob>("held"), held);
    EXPECT_EQ(loads, 4) << "a resource in use stays cached";
    // With "outer" gone, "inner" is unused now.
    EXPECT_EQ(engine::Resources::UnloadUnusedAssets(), 1);
    engine::Resources::Load<Blob>("loose");
    EXPECT_EQ(loads, 5) << "a dropped resource loads afresh";
    engine::Resources::ClearCache();
}

}  // namespace
