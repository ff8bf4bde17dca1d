// A day count typed as digits, with up/down buttons and arrow keys that step within 0 to 100;
// a larger typed number stays as typed (a spin box would cut a typed 250 to 25).
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

class QLineEdit;
class QToolButton;

class CDayCountEdit : public QWidget {
    Q_OBJECT
public:
    // name: what the count is, for assistive tools ("Days to add"): in English the edit's object name,
    // in the user's language its accessible name.
    CDayCountEdit(const char* name, QWidget* parent = nullptr);

    QLineEdit* Edit() const { return m_edit; }
    // Nothing when the field holds no number.
    std::optional<uint32_t> Days() const;
    void SetDays(uint32_t days);
    void Step(int delta);

    static constexpr uint32_t kStepMaximum = 100;

signals:
    void DaysChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* MakeStepButton(Qt::ArrowType arrow, const QString& name, int delta);

    QLineEdit* m_edit;
};
