// The two recycling lists of the game scrolled through the middle of long data: the display list's
// grid (CReuseScrollGrid, as the mail list: 950 x 455, rows 946 x 111 with a gap of 10, a pool of 8)
// and the GPU list (VUXList of the same rows). A step moves the content 7 pixels and brings the list
// up to date (recycling, new data for the rows that came into view, validation); nothing is drawn.
// Prints, per list, the step time (processor time: the figures hold on a busy machine) with 100 and with 10,000 items and their ratio (goal: at most 1.2),
// the time of one drawn frame, and the heap each further item costs ((heap with 10,000 items - heap
// with 100) / 9,900, the data itself left out).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "fl/Stage.h"
#include "gpu/DisplayObject.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXList.h"

namespace {

constexpr int kStep = 7;

rt::Value mails(int n) {
  rt::Value a = rt::Value::array();
  for (int i = 0; i < n; ++i) a.push(rt::Value::object({{"title", "mail " + std::to_string(i)}, {"id", i}}));
  return a;
}

size_t heapInUse() { return mallinfo2().uordblks; }

// A mail row of the display list: a background and a title.
struct MailRow : CListItemRender {
  MailRow() {
    graphics().beginFill(0x303848);
    graphics().drawRect(0, 0, 946, 111);
    graphics().endFill();
    title->setDefaultTextFormat(fl::TextFormat("fzltdhk", 20.0, 0xFFFFFF));
    title->setX(20);
    title->setY(40);
    addChild(title);
  }
  void refreshData() override { title->setText(data().get("title").toString()); }
  std::shared_ptr<fl::TextField> title = std::make_shared<fl::TextField>();
};

// The same row on the GPU scene graph.
struct GpuMailRow : VUXListItem {
  GpuMailRow() {
    setItemWidth(946);
    setItemHeight(111);
    addChild(std::make_shared<gpu::Quad>(946, 111, 0x303848));
    title->setX(20);
    title->setY(40);
    addChild(title);
  }
  void refreshData() override { title->setText(data().get("title").toString()); }
  std::shared_ptr<gpu::TextField> title = std::make_shared<gpu::TextField>(600, 30, "", "fzltdhk", 20, 0xFFFFFF);
};

// One runtime, display-list stage and GPU stage for every list.
struct World {
  World() {
    fl::Stage::setMain(stage);
    VFlashRootNode::o(root);
    stage->addChild(root);
    CSystemEvent::init(root);
  }
  std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>(std::make_shared<rt::ManualClock>());
  std::shared_ptr<fl::Stage> stage = std::make_shared<fl::Stage>(960, 640);
  std::shared_ptr<VFlashRootNode> root = std::make_shared<VFlashRootNode>();
  std::shared_ptr<gpu::Stage> gpuStage = std::make_shared<gpu::Stage>(960, 640);
};

World& world() {
  static World w;
  return w;
}

struct FlList {
  explicit FlList(const rt::Value& data) {
    box = std::make_shared<CReuseScrollGrid>(950, 455, 2, 1, 946, 111, 4, 10, true);
    box->itemRendererFactory = [] { return std::make_shared<MailRow>(); };
    box->initReuseItem(8);
    box->dataProvider = data;
    box->reload();
    world().root->addChild(box);
    middle = -(static_cast<double>(data.size()) * 121 / 2);
    box->grid->setY(middle);
    box->scroller->positionChangeCallback();
  }
  ~FlList() {
    box->destroy();
    world().root->removeChild(box);
  }
  // Moves 7 pixels (turning round every 100 steps, so the list stays in the middle) and recycles.
  void step() {
    dir = ++steps % 100 == 0 ? -dir : dir;
    box->grid->setY(box->grid->y() + dir * kStep);
    box->scroller->positionChangeCallback();
  }
  std::shared_ptr<CReuseScrollGrid> box;
  double middle;
  int dir = -1, steps = 0;
};

struct GpuList {
  explicit GpuList(const rt::Value& data) {
    list = std::make_shared<VUXList>();
    list->setSize(950, 455);
    list->setLayout({ctl::ListLayout::Direction::Vertical, 10});
    list->setItemRendererFactory([] { return std::make_shared<GpuMailRow>(); });
    list->setDataProvider(std::make_shared<ctl::ListCollection>(data));
    world().gpuStage->addChild(list);
    world().gpuStage->validateTree();
    list->setVerticalScrollPosition(static_cast<double>(data.size()) * 121 / 2);
    world().gpuStage->validateTree();
  }
  ~GpuList() { list->removeFromParent(true); }
  void step() {
    dir = ++steps % 100 == 0 ? -dir : dir;
    list->setVerticalScrollPosition(list->verticalScrollPosition() + dir * kStep);
    world().gpuStage->validateTree();
  }
  std::shared_ptr<VUXList> list;
  int dir = 1, steps = 0;
};

template <class L>
void BM_Step(benchmark::State& state) {
  world();
  const rt::Value data = mails(static_cast<int>(state.range(0)));
  L list(data);
  for (auto _ : state) list.step();
}
BENCHMARK(BM_Step<FlList>)->Arg(100)->Arg(10000);
BENCHMARK(BM_Step<GpuList>)->Arg(100)->Arg(10000);

template <class L>
void BM_Frame(benchmark::State& state) {
  world();
  const rt::Value data = mails(10000);
  L list(data);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    list.step();
    if constexpr (std::is_same_v<L, FlList>)
      world().stage->render(cr);
    else
      world().gpuStage->render(cr, gpu::Matrix(), 1);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_Frame<FlList>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame<GpuList>)->Unit(benchmark::kMicrosecond);

// The heap a list holds once built and scrolled to the middle, its data made before the count starts.
template <class L>
double heapOf(int items) {
  world();
  const rt::Value data = mails(items);
  malloc_trim(0);
  const size_t before = heapInUse();
  L list(data);
  for (int i = 0; i < 50; ++i) list.step();
  return static_cast<double>(heapInUse()) - static_cast<double>(before);
}

// Keeps the processor time per iteration of each run.
class CpuTimeReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.iterations > 0) perIteration[r.benchmark_name()] = r.cpu_accumulated_time / double(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.perIteration;
  for (const char* name : {"FlList", "GpuList"}) {
    const std::string base = std::string("BM_Step<") + name + ">/";
    auto small = t.find(base + "100"), large = t.find(base + "10000");
    if (small != t.end() && large != t.end() && small->second > 0)
      std::printf("%s step: %.2f us with 100 items, %.2f us with 10,000: %.2fx (goal: at most 1.2x)\n", name,
                  small->second * 1e6, large->second * 1e6, large->second / small->second);
    auto frame = t.find(std::string("BM_Frame<") + name + ">");
    if (frame != t.end()) std::printf("%s drawn frame (step and draw, 10,000 items): %.2f ms\n", name, frame->second * 1e3);
  }
  const double fl = (heapOf<FlList>(10000) - heapOf<FlList>(100)) / 9900;
  const double gpu = (heapOf<GpuList>(10000) - heapOf<GpuList>(100)) / 9900;
  std::printf("heap per further item: FlList %.1f bytes, GpuList %.1f bytes\n", fl, gpu);
  benchmark::Shutdown();
  return 0;
}
