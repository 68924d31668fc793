#pragma once
// The packed document (.kvp): a 20-byte header, the document XML, then the chunk file of the pixels.
// Saves follow the save rule: the parts go to the process's private temporary folder, the packed file to
// a new file beside the target that is checked before it is renamed over the target.

#include <QString>

#include <cstdint>
#include <vector>

#include "core/util/progress.h"
#include "document/document.h"
#include "fileio/load_options.h"
#include "fileio/xml_text.h"

class CDocument;
struct TSaveOptions;

struct TKvpPackHeader {
    static constexpr int kSize = 20;
    static constexpr int64_t kMaxPart = (int64_t(1) << 31) - 1;     // each part stays below 2 GiB
    static constexpr int64_t kMaxXmlPart = int64_t(512) << 20;      // what a reader takes of an XML part
    char magic[8] = {'k', 'v', 'i', 'p', 'a', 'c', 'k', '\0'};
    uint32_t reserved = 0;
    uint32_t xmlSize = 0;
    uint32_t binSize = 0;
};

// Save codes beside those of the writer.
enum : int {
    kSaveErrorPack = 100,
    kSaveErrorVerify = 200,
    kSaveErrorBinary = 300,
    kSaveErrorBinaryClose = 301,
    kSaveErrorXml = 302,
    kSaveErrorChunk = 500,
};

// The header of a packed file and the file's size; false (with a reason) when the file is missing,
// shorter than 20 bytes, has another tag or a reserved word that is not 0.
bool ReadPackHeader(const QString& path, TKvpPackHeader& header, int64_t& fileSize, QString* error = nullptr);
bool ReadPackHeader(const QString& path, TKvpPackHeader& header, int64_t& fileSize, TReason* error);
// Header, XML part and binary part into target (created or truncated); false when an input cannot be
// opened (target untouched), a part reaches 2 GiB, or a write fails.
bool PackDocumentFile(const QString& xmlPath, const QString& binPath, const QString& targetPath);
// The XML part into the private temporary folder ("_kviapp_kvi_tmp_.kvi", xmlPath is set in every case);
// reads the header and the XML part only. binStart = 20 + xmlSize, expectedSize = binStart + binSize.
bool ExtractDocumentXml(const QString& packedPath, QString& xmlPath, int64_t& binStart, int64_t& expectedSize,
                        QString* error = nullptr);
bool ExtractDocumentXml(const QString& packedPath, QString& xmlPath, int64_t& binStart, int64_t& expectedSize,
                        TReason* error);
// The reason of a fault of the XML part (kReasonKvpXml...).
TReason KvpXmlReason(const TXmlFault& fault);

// The reasons a packed file is not read (TLoadOptions::error), each the English of the id of its name
// (kKvpCutText: kReasonKvpCut).
constexpr const char* kKvpNotOpenedText = "file cannot be opened";
constexpr const char* kKvpShortText = "not a packed document: shorter than its header";
constexpr const char* kKvpNotPackedText = "not a packed document";
constexpr const char* kKvpReservedText = "not a packed document: reserved word is not 0";
constexpr const char* kKvpXmlPastEndText = "XML part runs past the end of the file";
constexpr const char* kKvpXmlTooLargeText = "XML part is too large";
constexpr const char* kKvpNoTempFolderText = "no temporary folder";
constexpr const char* kKvpUnreadableText = "file cannot be read";
constexpr const char* kKvpTempXmlText = "temporary XML file cannot be written";
constexpr const char* kKvpXmlUnreadableText = "XML part cannot be read";
constexpr const char* kKvpXmlMemoryText = "not enough memory for the XML part";
constexpr const char* kKvpSizeText = "size does not match its header";
constexpr const char* kKvpXmlEmptyText = "XML part is empty";
constexpr const char* kKvpXmlNestedText = "XML part does not parse: nested too deeply";
constexpr const char* kKvpXmlLineText = "XML part does not parse at line %1";
constexpr const char* kKvpImageDamagedText = "layer %1: image data damaged";
constexpr const char* kKvpMaskDamagedText = "layer %1: mask data damaged";
// The file is at least 20 bytes and exactly 20 + xmlSize + binSize long (sums in 64 bits).
bool CheckPackedSize(const QString& path);
inline bool IsValidKvpFile(const QString& path) { return CheckPackedSize(path); }
inline bool CheckKvpFile(const QString& path) { return CheckPackedSize(path); }
// CheckPackedSize, the XML part parses, every chunk header of the binary part lies within it and the
// last ends at the file's end, and every image layer's "bin" chunk and every "LayerMask" "bin" chunk is
// present.
bool VerifyPackedDocument(const QString& path);

// What the caller of the incremental save provides and gets back.
struct TFastSaveStats {
    std::vector<int64_t> stepTimes;  // reading the previous file, writing the parts, packing, verifying
    std::vector<int64_t> copyTimes;  // chunk copies of each reused layer
    TLoadOptions loadOptions;
    TProgressFunc progress = nullptr;
    int reusedLayers = 0;            // layers whose chunks were copied
    bool fullSave = false;           // the previous file could not be used: everything was encoded
};

// The canvas's save: with fast, the incremental save into a new file in the target's folder renamed over
// the target; else, or when that fails, the full save; then CheckPackedSize on the target. options, when
// given, receives the full save's code.
bool SaveDocumentToTarget(CDocument& document, const QString& target, bool fast, TSaveOptions* options = nullptr);

// The identity a packed file has now: its path, "time" of "CreateTime", "rev" of "UpdateTime", size and
// modification time; false when the file or those values cannot be read.
bool ReadFileIdentity(const QString& path, CDocument::TFileIdentity& identity);

// The names of the parts inside the private temporary folder.
QString TempXmlPartPath();
QString TempBinPartPath();
