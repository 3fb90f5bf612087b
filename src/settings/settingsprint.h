#pragma once
// The printed tables of the document settings of the tax year: income codes
// with their VAT liability and account keys, short details, and catalogue
// numbers. Each prints into a new print job and leaves it in the preview.
#include <QString>

namespace kem {

// "הדפסת הגדרות מפתחות חשבון של הכנסות": kdd codes 1..97 with a name.
void PrintMaftehotHachnasot();
// "הדפסת הגדרות פרטים מקוצרים": kdd codes 1..99 with a text.
void PrintPratimMekuzarim();
// "הדפסת מספרים קטלוגיים": the items of ktl whose income code is 1..97; an
// empty catalogue gives a message and no job.
void PrintKatalogi();

// A picture of the settings windows and tables in the data root (gRoot +
// name), copied there from the shipped data when it is missing; empty when
// there is none to copy.
QString SettingsPicture(const QString& name);
// The folder of the shipped pictures, empty when none is found.
QString ShippedSettingsFolder();

} // namespace kem
