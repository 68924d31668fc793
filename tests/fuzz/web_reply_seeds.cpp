// Writes replies of the web service as our stand-in server gives them, the JSON by PicoJSON's writer:
//   web_reply_seeds <corpus folder>
// fills <corpus folder>/web_reply with one file per reply, its first byte the reader of web_reply_fuzz.
// fuzz-link: core

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <picojson.h>

#include <cstdio>
#include <string>

namespace {

void WriteSeed(const QString& folder, char reader, const std::string& body)
{
    const QByteArray bytes = QByteArray(1, reader) + QByteArray::fromStdString(body);
    const QString path = folder + "/" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

std::string Json(const picojson::object& object) { return picojson::value(object).serialize(); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: web_reply_seeds <corpus folder>\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/web_reply";
    QDir().mkpath(folder);
    picojson::object token;
    token["token"] = picojson::value(std::string("abc123-token"));
    WriteSeed(folder, 0, Json(token));
    token["expires"] = picojson::value(3600.0);
    WriteSeed(folder, 0, picojson::value(token).serialize(true));
    for (const char* url : {"https://sketch.example/posted/1", "javascript:alert(1)", ""}) {
        picojson::object data;
        data["redirect_url"] = picojson::value(std::string(url));
        picojson::object post;
        post["data"] = picojson::value(data);
        WriteSeed(folder, 1, Json(post));
    }
    picojson::array list;
    list.push_back(picojson::value(token));
    WriteSeed(folder, 1, picojson::value(list).serialize());
    for (const char* value : {"attachment; filename=\"Soft Pen.kvb\"", "attachment; filename=plain.kvb",
                              "attachment; filename=\"one.quote.kvb"})
        WriteSeed(folder, 2, value);
    return 0;
}
