// The 3D stage editor: its first opening on a stage of 100 objects (construction, loading the copy and
// the first paint) beside an empty QDialog's, and the object list's paint with 100 objects beside a plain
// fill of the same list image.

#include <benchmark/benchmark.h>

#include <QDialog>
#include <QImage>

#include <memory>

#include "bench/bench_qt_main.h"
#include "core/image/display_image.h"
#include "core/util/display_scale.h"
#include "objects/base/material.h"
#include "objects/base/object3d_list.h"
#include "objects/base/renderer3d.h"
#include "ui/dialogs/stage3d/dialog_3d.h"
#include "ui/dialogs/stage3d/object_list_view.h"

namespace {

// A floor and 99 objects: boxes, planes and every tenth a camera.
std::unique_ptr<CMaterial> Stage3DBenchMaterial()
{
    auto material = std::make_unique<CMaterial>();
    material->MakeStage3D();
    material->GetRect() = TRect(0, 0, 640, 480);
    C3DObjectList& list = material->Get3DObjects();
    if (C3DObject* floor = material->AppendPlane(364, 273, 4, 3))
        floor->plane.stage = true;
    for (int i = 1; i < 100; ++i) {
        C3DObject* o = i % 10 == 0 ? list.AddNamedCamera(material->Get3DRenderer())
                       : i % 2     ? list.AddNamedBox()
                                   : list.AddNamedPlane();
        if (o)
            o->position.x = (i % 10) * 40.0 - 200.0, o->position.z = (i / 10) * 40.0 - 200.0;
    }
    return material;
}

// 0 an empty QDialog, 1 the editor over the 100-object stage.
void BM_EditorFirstOpening(benchmark::State& state)
{
    SetDisplayScale(1);
    std::unique_ptr<CMaterial> material = Stage3DBenchMaterial();
    QImage target(900, 600, QImage::Format_ARGB32_Premultiplied);
    const bool empty = state.range(0) == 0;
    for (auto _ : state) {
        if (empty) {
            QDialog dialog;
            dialog.resize(dialog.sizeHint().expandedTo(QSize(900, 600)));
            dialog.render(&target);
            continue;
        }
        delete Dialog3D::existingInstance();
        Dialog3D* editor = Dialog3D::instance();
        editor->resize(editor->sizeHint().expandedTo(QSize(900, 600)));
        editor->loadStage(*material);
        editor->render(&target);
    }
    delete Dialog3D::existingInstance();
}

// 0 a fill of the list image, 1 the list painted with 100 objects.
void BM_ObjectListPaint(benchmark::State& state)
{
    SetDisplayScale(1);
    std::unique_ptr<CMaterial> material = Stage3DBenchMaterial();
    C3DObjectListView view;
    view.SetList(&material->Get3DObjects(), &material->Get3DRenderer());
    view.Resize(200, 400);
    koru::CImageView plain(200, 400);
    const bool fill = state.range(0) == 0;
    for (auto _ : state) {
        if (fill)
            plain.Fill(0xFF808080u);
        else
            view.Paint(false);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_EditorFirstOpening)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectListPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
