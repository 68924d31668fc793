// Writes the seeds of the brush file, auto-save path file and document resource harnesses with our own
// writers:
//   resource_seeds <corpus folder>   (fills <folder>/brush_file, auto_save_path and document_resources)
// fuzz-link: fileio brush brush_base document objects_base

#include <QDir>
#include <QFile>

#include <cstdio>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/brush_tip.h"
#include "canvas/base/app_context.h"
#include "core/util/file_system.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/auto_save_manager.h"
#include "fileio/brush_file.h"
#include "fileio/document_backup.h"
#include "fileio/save_options.h"
#include "tests/fuzz/seed_files.h"

namespace {

QString g_root;

void Copy(const QString& from, const QString& harness, const QString& name) { CopySeed(g_root, from, harness, name); }

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: resource_seeds <corpus folder>\n");
        return 1;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    const QString work = GetPrivateTempFolder();
    const QString tips = work + "tips/", textures = work + "textures/", scripts = work + "scripts/";
    for (const QString& f : {tips, textures, scripts})
        QDir().mkpath(f);
    AppContext().SetBrushScriptFolder(scripts);

    // Brush files: a script brush, a unified brush with tips in two blocks and a texture.
    Put(scripts + "s.bs", "function param1() return 'Wide', 0, 100, 10 end\n");
    CBrushInfo script;
    script.MakeScript();
    script.options.scriptFile = "s.bs";
    if (WriteBrushFile(work + "script.kvb", script, tips, textures))
        Copy(work + "script.kvb", "brush_file", "script.kvb");
    CBrushInfo unified;
    unified.SetKindUnified();
    unified.blocks[0].uEnabled = true;
    unified.blocks[2].uEnabled = true;
    for (int b : {0, 2}) {
        TBrushTip& tip = unified.blocks[b].TipAt(0);
        tip.uType = kTipBmp;
        tip.uFile = QString("tip%1.png").arg(b);
        Put(tips + tip.uFile, QByteArray("tip bytes ") + QByteArray::number(b));
    }
    unified.blocks[2].uTextureFile = "paper.kvp";
    Put(textures + "paper.kvp", "texture bytes");
    if (WriteBrushFile(work + "unified.kvb", unified, tips, textures))
        Copy(work + "unified.kvb", "brush_file", "unified.kvb");

    // Path files.
    if (WriteAutoSavePathXml(work + "path.xml", QStringLiteral("/home/user/page 1.kvp")))
        Copy(work + "path.xml", "auto_save_path", "path.xml");
    if (WriteAutoSavePathXml(work + "untitled.xml", QStringLiteral("Untitled")))
        Copy(work + "untitled.xml", "auto_save_path", "untitled.xml");
    // The folder name of a canvas made in 2040, past the 32-bit seconds.
    {
        AutoSaveManager manager;
        manager.SetDataFolder(work);
        const QString id = QString::number(manager.NewAutoSaveId(2208988800));
        Put(work + "id_2040", id.toLatin1());
        Copy(work + "id_2040", "auto_save_path", "id_2040");
    }

    // A document with language-marked layer names, an 8-bit first layer.
    {
        TDocumentContext context;
        CDocument doc(context);
        doc.Reset(64, 48);
        int index = -1;
        CLayer* grey = doc.AddLayer8bpp(index, false, 0);
        grey->SetName(QStringLiteral("ja:紙"));
        grey->GetTiles8().SetPixel(3, 4, 200);
        CLayer* colour = doc.AddLayer32bpp(index, false, false);
        colour->SetName(QStringLiteral("en:Paper"));
        colour->GetTiles32().SetPixel(10, 10, 0xFF102030u);
        TSaveOptions options;
        const QString path = work + "titled.kvp";
        if (doc.SaveKVP(path, options))
            Copy(path, "document_resources", "titled.kvp");
    }
    return 0;
}
