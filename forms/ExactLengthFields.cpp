/*
 * Keeps, for each line edit, the exact value behind its text and the text last put there. A field
 * counts as edited only when its live text differs from that stored text. show and reshow record
 * the text and set it; edited, exact and valueText compare the live text with it.
 */
#include "ExactLengthFields.h"

#include "NumText.h"

#include <QLineEdit>

const ExactLengthFields::Field* ExactLengthFields::find(const QLineEdit* edit) const
{
    for (const Field& field : fields_)
        if (field.edit == edit)
            return &field;
    return nullptr;
}

ExactLengthFields::Field& ExactLengthFields::entry(QLineEdit* edit)
{
    for (Field& field : fields_)
        if (field.edit == edit)
            return field;
    // The first show or reshow of an edit adds its entry; a reshow before any show leaves the
    // exact value default-constructed.
    fields_.push_back({edit, {}, {}});
    return fields_.back();
}

void ExactLengthFields::show(QLineEdit* edit, const QString& text, const ExactLength& exact)
{
    Field& field = entry(edit);
    field.exact = exact;
    field.shown = text;
    edit->setText(text);
}

void ExactLengthFields::reshow(QLineEdit* edit, const QString& text)
{
    Field& field = entry(edit);
    field.shown = text;
    edit->setText(text);
}

bool ExactLengthFields::edited(const QLineEdit* edit) const
{
    const Field* field = find(edit);
    // An edit that was never shown counts as edited, so its typed text is taken as the value.
    return !field || edit->text() != field->shown;
}

ExactLength ExactLengthFields::exact(const QLineEdit* edit, Unit unit) const
{
    const Field* field = find(edit);
    if (!field || edit->text() != field->shown)
        return {edit->text(), unit};
    return field->exact;
}

QString ExactLengthFields::valueText(const QLineEdit* edit, Unit unit) const
{
    const QString text = edit->text();
    if (edited(edit))
        return text;
    const QString exactText = ExactLengthText(find(edit)->exact, unit);
    // A text that already reads as the value is kept as shown, so a design
    // that was never switched saves exactly as before.
    if (ParseNumber(text) == ParseNumber(exactText))
        return text;
    return exactText;
}
