/*
 * Lets a physics-driven car settle on a flat road, sets its throttle, steering or fed input, runs
 * a few seconds of steps and checks how far and which way it went. The VehicleTest cases share a
 * car put together in SetUp from a box collider, a body and a controller, while the last test
 * loads a ready-made car and also watches one of its wheels. The engine has to be started before
 * throttle moves the car. Inputs stay set until they are changed, so tests that loop over cases
 * bring the car back to rest in between.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/world/VehicleController.h"
#include "tests/engine/world/WorldFixture.h"

using namespace engine;

namespace world_tests {
namespace {

class VehicleTest : public WorldFixture {
protected:
    void SetUp() override {
        // The road's top is at y = 0. The underside of the car's box lies 0.55 above the car's
        // origin, which leaves room for the suspension.
        Box("Road", {0, -0.5f, 0}, {400, 1, 400});
        car = Object("Car", {0, 0.1f, 0});
        auto* box = car->AddComponent<BoxCollider>();
        box->center = {0, 0.9f, 0};
        box->size = {1.8f, 0.7f, 4.0f};
        Body(car, 1000);
        controller = car->AddComponent<VehicleController>();
        Step(1.0);  // settles on its wheels
        // Taken after settling, so that a later reset puts the car at its resting height instead
        // of dropping it again.
        home = car->GetTransform().Position();
    }
    float Z() const { return car->GetTransform().Position().z; }

    GameObject* car = nullptr;
    VehicleController* controller = nullptr;
    glm::vec3 home{0.0f};
};

TEST_F(VehicleTest, SettlesOnItsFourWheels) {
    EXPECT_EQ(controller->WheelCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(controller->IsWheelGrounded(i)) << i;
    EXPECT_NEAR(Z(), 0.0f, 0.05f) << "a parked car holds still";
    float y = car->GetTransform().Position().y;
    Step(1.0);
    EXPECT_NEAR(car->GetTransform().Position().y, y, 0.01f);
    // The chassis floats above the floor on its suspension.
    EXPECT_GT(car->GetComponent<Collider>()->GetBounds().Min().y, 0.2f);
}

TEST_F(VehicleTest, DrivesForwardOnlyWithTheEngineRunning) {
    struct Case {
        bool engine;
        float throttle;
        float minMove, maxMove;
    };
    const Case cases[] = {
        {true, 1.0f, 5.0f, 100.0f},
        {false, 1.0f, -0.05f, 0.05f},
        {true, -1.0f, -100.0f, -1.0f},
        {true, 0.0f, -0.05f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.engine) + " " + std::to_string(c.throttle));
        // Pose and both velocities are reset, then one second with the engine off lets the
        // suspension come to rest. The start is read after that, so settling is not mistaken for
        // driving.
        car->GetTransform().SetPositionAndRotation(home, glm::quat(1, 0, 0, 0));
        car->GetComponent<Rigidbody>()->velocity = glm::vec3(0.0f);
        car->GetComponent<Rigidbody>()->angularVelocity = glm::vec3(0.0f);
        controller->throttleInput = 0;
        controller->StopEngine();
        Step(1.0);
        float start = Z();
        if (c.engine) controller->StartEngine();
        controller->throttleInput = c.throttle;
        Step(3.0);
        float moved = Z() - start;
        // Movement is signed: the reverse case must end between 1 and 100 units behind its start,
        // while the two idle cases may creep less than 0.05 either way.
        EXPECT_GT(moved, c.minMove);
        EXPECT_LT(moved, c.maxMove);
        EXPECT_NEAR(car->GetTransform().Position().x, 0.0f, 0.2f) << "drives straight";
        if (c.engine && c.throttle > 0) {
            EXPECT_GT(controller->ForwardSpeed(), 2.0f);
        }
    }
}

TEST_F(VehicleTest, SteeringTurnsTheCar) {
    controller->StartEngine();
    controller->throttleInput = 1;
    controller->steerInput = 1;
    Step(1.5);
    glm::vec3 p = car->GetTransform().Position();
    EXPECT_GT(p.x, 1.0f) << "a right turn goes towards +x";
    EXPECT_GT(car->GetTransform().EulerAngles().y, 20.0f);
    // A left turn could read as 340 degrees, say, which the lower bound alone would let pass.
    EXPECT_LT(car->GetTransform().EulerAngles().y, 180.0f);
}

TEST_F(VehicleTest, KeysOrTheStickDriveAsTheMobileSettingSays) {
    struct Case {
        bool mobile;
        bool useKeys;
        bool moves;
    };
    const Case cases[] = {{false, true, true}, {false, false, false}, {true, false, true}, {true, true, false}};
    auto settings = std::make_shared<VehicleSettings>();
    // The pointer is shared, so changing mobileController in the loop reaches the controller
    // without assigning the settings again.
    controller->settings = settings;
    controller->StartEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mobile) + " " + std::to_string(c.useKeys));
        settings->mobileController = c.mobile;
        InputState s;
        if (c.useKeys) s.keys = {"w"};
        else s.moveStick = {0, 1};
        Input::Feed(s);
        float start = Z();
        Step(2.0);
        Input::Feed({});
        if (c.moves) {
            EXPECT_GT(Z() - start, 2.0f);
        } else {
            EXPECT_LT(Z() - start, 0.5f);
        }
        // Three seconds of braking take off the speed gained in this case, since rolling on could
        // break the 0.5 limit of a case that must not move. The brake is then released so it
        // cannot hold the next case back.
        controller->brakeInput = 1;
        Step(3.0);
        controller->brakeInput = 0;
    }
}

TEST_F(VehicleTest, TheCarTouchesTriggersAheadWithItsOwnCollider) {
    // The gate spans z 11.5 to 12.5. The car's box reaches 2 ahead of its origin, so it enters
    // when the car is at about z = 9.5.
    GameObject* gate = Box("Gate", {0, 1, 12}, {6, 2, 1});
    gate->GetComponent<Collider>()->isTrigger = true;
    auto* gateLog = gate->AddComponent<TriggerRecorder>();
    struct Seen : TriggerRecorder {
        bool sawVehicle = false;
        void OnTriggerEnter(Collider& other) override {
            TriggerRecorder::OnTriggerEnter(other);
            // Asks the object that carries the entering collider, which must be the one with the
            // controller.
            sawVehicle = other.GetGameObject().GetComponent<VehicleController>() != nullptr;
        }
    };
    auto* seen = gate->AddComponent<Seen>();
    controller->StartEngine();
    controller->throttleInput = 1;
    Step(4.0);
    EXPECT_EQ(gateLog->Count("enter Car"), 1);
    EXPECT_TRUE(seen->sawVehicle);
    EXPECT_GT(Z(), 14.0f) << "the wheels roll through the trigger";
}

TEST_F(VehicleTest, ACarWithoutWheelsOrBodySaysSo) {
    GameObject* sled = Object("Sled", {10, 1, 0});
    sled->AddComponent<VehicleController>();
    Frames(2);
    EXPECT_TRUE(log->ContainsPart("VehicleController on 'Sled' needs a Rigidbody on the same object."));
    // Two frames have run, so a count of 1 shows that the complaint is not repeated every frame.
    EXPECT_EQ(log->Count("VehicleController on 'Sled' needs a Rigidbody on the same object."), 1);
}

}  // namespace
}  // namespace world_tests

namespace world_tests {
namespace {

class CarTemplateTest : public WorldFixture {};

TEST_F(CarTemplateTest, DrivesAndTurnsItsWheels) {
    Box("Road", {0, -0.5f, 0}, {400, 1, 400});
    GameObject* car = Resources::Instantiate("Car");
    // A failed load prints the last logged text as the reason; back() needs at least one entry,
    // hence the check for an empty log.
    ASSERT_NE(car, nullptr) << (log->Texts().empty() ? "" : log->Texts().back());
    auto* controller = car->GetComponent<VehicleController>();
    ASSERT_NE(controller, nullptr);
    Step(1.0);
    Transform* wheel = car->GetTransform().Find("WheelRL");
    ASSERT_NE(wheel, nullptr);
    glm::quat before = wheel->Rotation();
    EXPECT_NEAR(wheel->Position().y, 0.35f, 0.05f) << "the wheel stands on the road";
    controller->StartEngine();
    controller->throttleInput = 1;
    Step(2.0);
    EXPECT_GT(car->GetTransform().Position().z, 5.0f);
    // A quaternion and its negative are the same rotation, so the sign is dropped. A value below
    // 0.999 means the two poses are more than about 5 degrees apart.
    EXPECT_LT(std::fabs(glm::dot(before, wheel->Rotation())), 0.999f) << "the wheel has turned";
    EXPECT_NEAR(wheel->Position().y, 0.35f, 0.05f);
}

}  // namespace
}  // namespace world_tests
