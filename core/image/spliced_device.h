#pragma once
// A read-only device whose bytes are ranges of another device and bytes of its own, one after the other:
// a file read with a chunk left out or a table filled up, without copying the file.

#include <QByteArray>
#include <QIODevice>

#include <vector>

class CSplicedDevice final : public QIODevice {
public:
    // Either length bytes of the source from the offset from, or bytes.
    struct TPiece {
        qint64 from = 0, length = 0;
        QByteArray bytes;
        bool own = false;

        static TPiece Source(qint64 from, qint64 length) { return {from, length, QByteArray(), false}; }
        static TPiece Own(const QByteArray& bytes) { return {0, qint64(bytes.size()), bytes, true}; }
    };

    // The source must stay open and not be read elsewhere while this device is read.
    CSplicedDevice(QIODevice* source, std::vector<TPiece> pieces);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* m_source;
    std::vector<TPiece> m_pieces;
    qint64 m_size = 0;
    qint64 m_at = 0;  // where the next readData starts
};
