/*
 * Exercises the three registries, for modules, states and data modules, through small classes that
 * write each hook call into one journal. The registries find an entry by name, run its lifecycle
 * steps and log a refusal when the name is unknown or init has not been called. Tests compare the
 * journal for the order of hooks and the captured lines for the messages. The last test leaves the
 * registries aside and saves a data module's record through the local store to a file and back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#include <filesystem>

#include "kernel/CModuleManager.h"
#include "kernel/CToolDataStore.h"
#include "rt/File.h"
#include "rt/System.h"
#include "support/LogCapture.h"

namespace {

// Records its hooks into a shared journal.
std::vector<std::string> journal;

// The name can be passed in, so one class can fill several registry entries; the journal text
// starts with that name and ends with the parameter the hook received.
class Probe : public CModuleBase {
  KESTROVE_CLASS(Probe, CModuleBase, "test")
 public:
  explicit Probe(std::string name = "Probe") : CModuleBase(std::move(name)) {}

 protected:
  void onInit(const rt::Value& p) override { journal.push_back(_name + ".init:" + p.toString()); }
  void onEnter(const rt::Value& p) override { journal.push_back(_name + ".enter:" + p.toString()); }
  void onExit(const rt::Value& p) override { journal.push_back(_name + ".exit:" + p.toString()); }
  void onDestroy(const rt::Value& p) override { journal.push_back(_name + ".destroy:" + p.toString()); }
};

// Its exit is noted without the parameter, while enter notes it, which is how the tests see that
// changeState passes none on.
class StateA : public CStateBase {
  KESTROVE_CLASS(StateA, CStateBase, "test")
 public:
  StateA() : CStateBase("StateA") {}

 protected:
  void onEnter(const rt::Value& p) override { journal.push_back("StateA.enter:" + p.toString()); }
  void onExit(const rt::Value&) override { journal.push_back("StateA.exit"); }
  void onInit(const rt::Value&) override { journal.push_back("StateA.init"); }
};

class StateB : public CStateBase {
  KESTROVE_CLASS(StateB, CStateBase, "test")
 public:
  StateB() : CStateBase("StateB") {}

 protected:
  void onEnter(const rt::Value&) override { journal.push_back("StateB.enter"); }
  void onExit(const rt::Value&) override { journal.push_back("StateB.exit"); }
};

class DataA : public CDataModuleBase {
  KESTROVE_CLASS(DataA, CDataModuleBase, "test")
 public:
  DataA() : CDataModuleBase("DataA") {}

 protected:
  void onInit(const rt::Value& p) override { journal.push_back("DataA.init:" + p.toString()); }
  void onEnter(const rt::Value& p) override { journal.push_back("DataA.enter:" + p.toString()); }
  void onExit(const rt::Value& p) override { journal.push_back("DataA.exit:" + p.toString()); }
  void onDestroy(const rt::Value& p) override { journal.push_back("DataA.destroy:" + p.toString()); }
};

}  // namespace

class RegistryTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    // The journal is shared by all tests here, so entries of an earlier test must go first.
    journal.clear();
    modules = std::make_shared<CModuleManager>();
    modules->init();
    states = std::make_shared<CStateManager>();
    states->init();
    data = std::make_shared<CDataManager>();
    data->init();
    // Drops whatever the setup logged, so that a test compares only its own lines.
    lines.clear();
  }
  std::shared_ptr<CModuleManager> modules;
  std::shared_ptr<CStateManager> states;
  std::shared_ptr<CDataManager> data;
};

TEST_F(RegistryTest, ModuleLifecycleIsNotGuarded) {
  ASSERT_TRUE(modules->register_<Probe>());
  auto probe = modules->getModule("Probe");
  ASSERT_TRUE(probe);
  // Registration makes the registry the owner of the module; unregistering takes that back.
  EXPECT_EQ(probe->owner(), modules);

  modules->exitModule("Probe");  // not entered: onExit still runs
  EXPECT_FALSE(probe->isEnter());
  modules->enterModule("Probe", 1);
  modules->enterModule("Probe", 2);  // entered again: onEnter again, onInit once
  EXPECT_TRUE(probe->isEnter());
  // Already initialised by the first enter, so this call leaves no entry in the journal.
  probe->init();
  // Destroying clears the initialised flag but not the entered one, so the two flags are
  // independent.
  modules->destroyModule("Probe");  // does not exit
  EXPECT_TRUE(probe->isEnter());
  EXPECT_FALSE(probe->isInit());
  modules->enterModule("Probe", 3);  // destroyed: initialised again first
  EXPECT_EQ(journal,
            (std::vector<std::string>{"Probe.exit:null", "Probe.init:1", "Probe.enter:1", "Probe.enter:2",
                                      "Probe.destroy:null", "Probe.init:3", "Probe.enter:3"}));
}

TEST_F(RegistryTest, LifecycleLinesAreLoggedEvenWhenHooksSkipTheirBase) {
  // Probe's hooks never call CModuleBase's: the steps still log, in and out around the hook.
  auto probe = std::make_shared<Probe>("Quiet");
  probe->init();
  probe->enter();
  probe->exit();
  probe->destroy();
  EXPECT_EQ(messages(), (std::vector<std::string>{"初始化模块 Quiet", "进入模块 Quiet", "退出模块 Quiet",
                                                  "销毁模块 Quiet"}));
  EXPECT_EQ(journal, (std::vector<std::string>{"Quiet.init:null", "Quiet.enter:null", "Quiet.exit:null",
                                               "Quiet.destroy:null"}));
}

TEST_F(RegistryTest, AClassNameIsItsPackageAndItsOwnName) {
  EXPECT_EQ(Probe::cls().name(), "test.Probe");
  EXPECT_EQ(CStateBase::cls().name(), "vuxt.engine.state.CStateBase");
}

TEST_F(RegistryTest, RegistrationByClassTextOrObjectAndItsRefusals) {
  EXPECT_TRUE(modules->register_(rt::Value("test.Probe")));                // a class-name text
  EXPECT_FALSE(modules->register_(rt::Value(std::make_shared<Probe>())));  // same name: refused
  EXPECT_TRUE(modules->register_(rt::Value(std::make_shared<Probe>("Other"))));
  EXPECT_FALSE(modules->register_(rt::Value("no.such.Class")));
  EXPECT_FALSE(modules->register_(rt::Value(42)));
  // The class can be created, but it is not a state, so it gets the same message as a name that
  // cannot be created.
  EXPECT_FALSE(states->register_(rt::ClassRef::of(Probe::cls())));  // not a state
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"该模块已注册:Probe", "该模块无法被动态创建:no.such.Class",
                                      "该模块无法被动态创建:42", "该状态无法被动态创建:[class test.Probe]"}));

  // This reference keeps the module alive past unregister, so that its owner can still be asked
  // for.
  auto first = modules->getModule("Probe");
  lines.clear();
  EXPECT_TRUE(modules->unregister(rt::Value("Probe")));
  EXPECT_EQ(first->owner(), nullptr);
  EXPECT_EQ(modules->getModule("Probe"), nullptr);
  EXPECT_FALSE(modules->enterModule("Probe"));
  // A second removal is refused, and so is a name that is not text, with a message of its own.
  EXPECT_FALSE(modules->unregister(rt::Value("Probe")));
  EXPECT_FALSE(modules->unregister(rt::Value(1)));
  EXPECT_TRUE(modules->register_<Probe>());  // a null entry does not count as held
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"进入模块失败，该模块不存在:Probe", "取消注册失败，该模块不存在:Probe",
                                      "模块名称应该为字符串"}));
}

TEST_F(RegistryTest, UnknownNamesAreLoggedExceptWhereSilent) {
  EXPECT_FALSE(modules->initModule("X"));
  EXPECT_FALSE(modules->enterModule("X"));
  EXPECT_FALSE(modules->exitModule("X"));
  EXPECT_FALSE(modules->destroyModule("X"));
  EXPECT_FALSE(states->enterState("X"));
  EXPECT_FALSE(states->exitState("X"));  // silent
  EXPECT_FALSE(states->changeState("X"));
  EXPECT_FALSE(data->enterDataModule("X"));
  EXPECT_FALSE(data->exitDataModule("X"));  // silent
  // Nine calls fail but only seven log: exitState and exitDataModule answer false without a line.
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"初始化模块失败，该模块不存在:X", "进入模块失败，该模块不存在:X",
                                      "退出模块失败，该模块不存在:X", "销毁模块失败，该模块不存在:X",
                                      "进入状态失败，该状态不存在:X", "切换状态失败，该状态不存在:X",
                                      "进入模块失败，该模块不存在:X"}));
}

TEST_F(RegistryTest, RegistriesRefuseWorkBeforeTheyAreInitialised) {
  CModuleManager m;
  CStateManager s;
  CDataManager d;
  // These registries never had init called. Each of the six calls fails with a line of its own,
  // and for modules register_ and getModule name different classes in it.
  EXPECT_FALSE(m.register_<Probe>());
  EXPECT_EQ(m.getModule("Probe"), nullptr);
  EXPECT_FALSE(s.register_<StateA>());
  EXPECT_FALSE(s.hasState("StateA"));
  EXPECT_FALSE(d.register_<DataA>());
  EXPECT_EQ(d.getDataModule("DataA"), nullptr);
  EXPECT_EQ(messages(), (std::vector<std::string>{"CModuleManagerBase没有初始化", "CModuleManager没有初始化",
                                                  "CStateManager没有初始化", "CStateManager没有初始化",
                                                  "CDataManager没有初始化", "CDataManager没有初始化"}));
}

TEST_F(RegistryTest, StatesAndTheCurrentName) {
  states->register_<StateA>();
  states->register_<StateB>();
  // The 7 does not reach the hook: the journal shows "StateA.enter:null".
  EXPECT_TRUE(states->changeState("StateA", 7));  // no current state: the empty exit is refused silently
  EXPECT_EQ(states->currentStateName(), "StateA");
  // Leaving does not destroy the state, so this second enter runs without another init.
  EXPECT_TRUE(states->changeState("StateA", 8));  // to itself: exit, then enter again, params dropped
  EXPECT_EQ(states->currentStateName(), "StateA");
  EXPECT_TRUE(states->enterState("StateB"));  // beside A: A stays entered
  EXPECT_TRUE(states->getState("StateA")->isEnter());
  EXPECT_TRUE(states->exitState("StateA"));  // not current, still clears the current name
  EXPECT_EQ(states->currentStateName(), "");
  EXPECT_EQ(states->currentState(), nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"StateA.init", "StateA.enter:null", "StateA.exit",
                                               "StateA.enter:null", "StateB.enter", "StateA.exit"}));
}

// Unlike a module, which stays initialised after its exit, a data module is destroyed on leaving:
// the 2 goes to both onExit and onDestroy, and the next enter initialises it again with 3.
TEST_F(RegistryTest, LeavingADataModuleDestroysIt) {
  data->register_<DataA>();
  EXPECT_TRUE(data->hasDataModule("DataA"));
  data->enterDataModule("DataA", 1);
  data->exitDataModule("DataA", 2);
  data->enterDataModule("DataA", 3);
  EXPECT_EQ(journal, (std::vector<std::string>{"DataA.init:1", "DataA.enter:1", "DataA.exit:2",
                                               "DataA.destroy:2", "DataA.init:3", "DataA.enter:3"}));
  // Entering and leaving store nothing by themselves, so both values are still null.
  EXPECT_TRUE(data->getDataModule("DataA")->getData().isNull());
  EXPECT_TRUE(data->getDataModule("DataA")->getRemoteData().isNull());
}

TEST_F(RegistryTest, DataModulesSaveThroughTheLocalStore) {
  namespace fs = std::filesystem;
  // The process id keeps runs that go on at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("kestrove_registry_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  rt::Settings::o().set("storage", dir.string());
  // Starts with a new store now that the storage setting names this test's folder.
  CToolDataStore::resetInstance();
  // Neither registered nor initialised: saving and loading need no registry.
  DataA d;
  rt::Value record = rt::Value::object({{"uid", 7}});
  d.saveData(record, "KDataA");
  EXPECT_TRUE(d.loadData("KDataA").sameReference(record));  // pending: the same object
  // The write is delayed; moving the loop on by 3000 ms lets it happen.
  advance(3000);
  EXPECT_TRUE(rt::File("app-storage:/data_KDataA").exists());
  // Drops the store that holds the record in memory, so the next load has to come from the file.
  CToolDataStore::resetInstance();
  // Compared by content, since a record read from the file is a new object and not the one saved.
  EXPECT_EQ(d.loadData("KDataA")["uid"], rt::Value(7));  // read back from the file
  CToolDataStore::resetInstance();
  fs::remove_all(dir);
}
