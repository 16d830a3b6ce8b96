// Services: per-runtime ones made from their default on first use, scene-scoped ones that die
// with their scene, and class-wide Instance handles kept by the current runtime.
#include <gtest/gtest.h>

#include "platform/core/Instance.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

namespace {

std::vector<std::string>* g_ended = nullptr;  // where the services below note their end

struct Ends {
    std::string name;
    ~Ends() { g_ended->push_back(name); }
};

// An interface whose default is a stand-in, as the SDKs default to their sandboxes.
struct Speaker {
    virtual ~Speaker() = default;
    virtual std::string Say() const = 0;
    static std::unique_ptr<Speaker> MakeDefault(hr::Runtime&);
};
struct Quiet : Speaker {
    std::string Say() const override { return "quiet"; }
};
struct Loud : Speaker {
    std::string Say() const override { return "loud"; }
};
std::unique_ptr<Speaker> Speaker::MakeDefault(hr::Runtime&) {
    return std::make_unique<Quiet>();
}

struct RuntimeThing : Ends {
    explicit RuntimeThing(hr::Runtime&) : Ends{"runtime thing"} {}
};
struct SceneThing : Ends {
    explicit SceneThing(hr::Scene& scene) : Ends{"scene thing of " + scene.name()} {}
};
struct Noting : hr::Component {
    void OnDestroy() override {
        // Reads the scene's name while the component ends, so it also shows that the scene is
        // still there at that point.
        g_ended->push_back("component of " + gameObject().scene()->name());
    }
};

class Services : public ::testing::Test {
  protected:
    // Set before a test body makes its runtime, because the noting destructors write through this
    // pointer. It is cleared afterwards, so it does not go on pointing to a dead list.
    Services() { g_ended = &ended; }
    ~Services() override { g_ended = nullptr; }
    std::vector<std::string> ended;
};

TEST_F(Services, MadeOnceFromTheirDefaultAndReplacedWhenInstalled) {
    hrtest::TestRuntime t;
    // Finding does not create: the answer is null until the first Service call makes the default.
    EXPECT_EQ(t.rt().FindService<Speaker>(), nullptr);
    Speaker& first = t.rt().Service<Speaker>();
    EXPECT_EQ(first.Say(), "quiet");
    EXPECT_EQ(&t.rt().Service<Speaker>(), &first);
    t.rt().SetService<Speaker>(std::make_unique<Loud>());
    EXPECT_EQ(t.rt().Service<Speaker>().Say(), "loud");
}

// A scene's services outlive its objects and end with it, before a runtime's own.
TEST_F(Services, SceneScopedOnesEndWithTheirScene) {
    {
        hrtest::TestRuntime t;
        // Made before any scene and still noted last: it ends with the runtime, after the last
        // scene's component and service.
        t.rt().Service<RuntimeThing>();
        for (const char* name : {"A", "B"})
            t.rt().RegisterScene(name, [](hr::Scene& s) {
                s.Service<SceneThing>();
                s.CreateObject("X").AddComponent<Noting>();
            });
        t.rt().LoadScene("A");
        t.RunFrames(1);
        t.rt().LoadScene("B");
        t.RunFrames(1);
        EXPECT_EQ(ended, (std::vector<std::string>{"component of A", "scene thing of A"}));
        ended.clear();
    }
    EXPECT_EQ(ended,
              (std::vector<std::string>{"component of B", "scene thing of B", "runtime thing"}));
}

struct Solo : hr::Component {
    // One static handle for the class, but what it holds is kept per runtime, so it reads as empty
    // while the current runtime has not set it.
    inline static hr::InstanceHandle<Solo> Instance;
    void Awake() override { Instance = this; }
};

TEST_F(Services, InstanceHandlesBelongToTheirRuntime) {
    EXPECT_FALSE(Solo::Instance) << "no runtime: empty";
    // On the heap so that the test can end the runtime halfway and look at the handle afterwards.
    auto t = std::make_unique<hrtest::TestRuntime>();
    hr::GameObject& o = t->rt().CreateObject("Solo");
    Solo& solo = o.AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance.Get(), &solo);
    {
        // This runtime is the current one while the block lasts; when it ends, the outer runtime
        // and its instance are back.
        hr::Runtime inner({});
        EXPECT_FALSE(Solo::Instance) << "another runtime has its own";
    }
    EXPECT_EQ(Solo::Instance.Get(), &solo);
    hr::Destroy(o);
    t->RunFrames(1);
    EXPECT_FALSE(Solo::Instance);
    EXPECT_THROW(Solo::Instance->Awake(), hr::EmptyHandleError);
    // Fills the handle again, so that the check after the reset shows the runtime's end emptying
    // it.
    t->rt().CreateObject("Again").AddComponent<Solo>();
    t.reset();
    EXPECT_FALSE(Solo::Instance) << "ends with its runtime";
}

}  // namespace
