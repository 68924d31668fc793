#pragma once
// The colour-management dialog: enable, soft proof, the document's RGB and CMYK profiles from the profile
// list, the monitor profile, rendering intent and black point compensation. Every change goes to the
// current canvas's document at once and is shown; the opener keeps a snapshot for Cancel.

#include <QDialog>

class CColorManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class DialogCMS : public QDialog {
public:
    explicit DialogCMS(QWidget* parent = nullptr);

    // The manager's state in the controls; the profile combo boxes stay where they are.
    void loadFrom(CColorManager* manager);
    void setManager(CColorManager* manager) { loadFrom(manager); }
    bool useMonitorProfile() const;

    QCheckBox* enableBox() const { return m_enable; }
    QCheckBox* proofBox() const { return m_proof; }
    QComboBox* rgbCombo() const { return m_rgb; }
    QComboBox* cmykCombo() const { return m_cmyk; }
    QLabel* rgbLabel() const { return m_rgbLabel; }
    QLabel* cmykLabel() const { return m_cmykLabel; }
    QLabel* displayLabel() const { return m_displayLabel; }
    QCheckBox* monitorBox() const { return m_monitor; }
    QPushButton* folderButton() const { return m_folder; }
    QComboBox* intentCombo() const { return m_intent; }
    QCheckBox* blackPointBox() const { return m_blackPoint; }

    // The user's actions (the controls' clicked and activated signals).
    void onEnabled(bool on);
    void onProof(bool on);
    void onComboRGB(int index);
    void onComboCMYK(int index);
    void onCheckMonitor(bool on);
    void onComboIntent(int index);
    void onBlackPoint(bool on);
    void onICCFolder(bool);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString text(int id) const;
    // A profile of the list into the RGB (cmyk false) or CMYK slot; false when nothing changed.
    bool ChooseProfile(bool cmyk, int index);
    void Refresh();

    QCheckBox* m_enable = nullptr;
    QCheckBox* m_proof = nullptr;
    QLabel* m_rgbLabel = nullptr;
    QComboBox* m_rgb = nullptr;
    QLabel* m_cmykLabel = nullptr;
    QComboBox* m_cmyk = nullptr;
    QLabel* m_displayLabel = nullptr;
    QCheckBox* m_monitor = nullptr;
    QPushButton* m_folder = nullptr;
    QComboBox* m_intent = nullptr;
    QCheckBox* m_blackPoint = nullptr;
};
