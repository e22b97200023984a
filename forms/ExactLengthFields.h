// Length fields that keep the exact value behind their rounded text, so that
// showing fewer digits (a unit switch) never changes a design.
#pragma once

#include "ExactLength.h"
#include "Unit.h"

#include <QString>

#include <vector>

class QLineEdit;

class ExactLengthFields {
public:
    // Shows text in edit with exact as the value behind it.
    void show(QLineEdit* edit, const QString& text, const ExactLength& exact);
    // Shows a new text for the same value (another unit's digits).
    void reshow(QLineEdit* edit, const QString& text);
    // True when the user changed the field's text since it was last shown.
    bool edited(const QLineEdit* edit) const;
    // The value behind the field, or its typed text as exact when edited.
    ExactLength exact(const QLineEdit* edit, Unit unit) const;
    // The field's value as a text in unit: the text as shown (or typed)
    // when it reads as the value behind it, else the exact text. The
    // calculation and the design file take this.
    QString valueText(const QLineEdit* edit, Unit unit) const;

private:
    struct Field {
        const QLineEdit* edit;
        ExactLength exact;
        QString shown;
    };
    const Field* find(const QLineEdit* edit) const;
    Field& entry(QLineEdit* edit);
    std::vector<Field> fields_;
};
