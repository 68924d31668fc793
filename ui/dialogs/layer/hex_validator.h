#pragma once
// A validator of hexadecimal numbers within bottom..top: an empty text is acceptable, any other text is
// acceptable when it reads as a hexadecimal number in the range, else invalid (never intermediate).

#include <QValidator>

class QHexValidator : public QValidator {
public:
    explicit QHexValidator(QObject* parent = nullptr) : QValidator(parent) {}
    QHexValidator(int bottom, int top, QObject* parent = nullptr) : QValidator(parent), m_bottom(bottom), m_top(top) {}

    void setRange(int bottom, int top)
    {
        m_bottom = bottom;
        m_top = top;
    }
    int bottom() const { return m_bottom; }
    int top() const { return m_top; }

    State validate(QString& input, int& pos) const override;

private:
    int m_bottom = 0;
    int m_top = 0;
};
