// The main window's menu tree as it stands before start-up: every top menu,
// submenu and item in menu order, with its caption and whether it is visible
// and enabled, against the table of the menus below.
#include "ShellFixture.h"

#include <algorithm>

#include <QHash>
#include <QSet>

#include "shell/MDIRashi.h"
#include "shell/MenuTree.h"

using namespace kem;
using namespace kem::test;

namespace {

// One line per top menu, submenu and item, depth first in menu order:
// two blanks per level, then name|caption|v or h|e or d.
const char kExpectedTree[] = R"tree(
Rashi(0)|הפקת מסמכים|v|e
  Hafaka(0)|חשבון עסקה, חשבונית/מס קבלה, קבלה זמנית|v|e
    mnuIska|חשבון עסקה|v|e
    mnuHeshKab|חשבונית/מס קבלה|v|e
    mnuKBZ|קבלה זמנית לממסרים דחויים|v|e
    mnu_SH1|שובר העברת סכומים מחשבון לחשבון|h|e
  Hafaka(1)|חשבונית מס, קבלה, תעודת משלוח|v|e
    mnuHesh|חשבונית מס|v|e
    mnuKabala|קבלה|v|e
    mnuTM|תעודת משלוח|v|e
  Hafaka(2)|תעודות חיוב וזיכוי|v|e
    mnuThIska|תעודת חיוב עסקה|v|e
    mnuTzIska|תעודת זיכוי עסקה|v|e
    mnuThMas|תעודת חיוב מס|v|e
    mnuTzMas|תעודת זיכוי מס|v|e
  Hafaka(3)|שוברי הפקדה והוצאה מקופה|v|e
    mnuHafkadaBankChecks|שובר הפקדת שיקים לבנק|v|e
    mnuHafkadaBankMezuman|שובר הפקדת מזומנים לבנק|v|e
    mnuHafkadaAshrai|שובר הפקדה לחברת כרטיסי אשראי|v|e
    mnuHozaa|שובר הוצאה|v|e
  Hafaka(4)|מסמכים מיוחדים לעורכי דין|v|e
    mnuShovarPK|שובר תשלום פקדון|v|e
    mnuShovarHZ|שובר תשלום הוצאות לקוח|v|e
  Auto|הפקת מסמכים אוטומטיים ברצף|v|e
    AutoIska_FromTaarif|הפקת חשבונות עסקה אוטומטיות לפי התעריף המוגדר|v|e
    AutoHeshKab_FromKbz|הפקת חש/קבלה אוטומטיות מקבלות זמניות פתוחות|v|e
  mnuMimshakKfula|עדכון המימשק להנה"ח כפולה|v|e
  HafakaMootar|נא שים לב!! בתיק זה - הפקת מסמכים, קליטה והגדרות מותרות רק בתחנה מספר 1|h|e
  BakashatMisparHakzaa|בקשה מרשות המיסים למספר הקצאה של חשבונית מס|v|e
  RishumMisparHakzaa|רישום מספר הקצאה לחשבונית מס|v|e
Rashi(1)|קל&יטה ודוחות שונים|v|e
  kTakTash|הכנסות והוצאות|v|e
  kIndexTakTash|אינדכס הכנסות והוצאות|v|e
  kNikooiCust|ניכויים במקור ע"י לקוחות|v|e
  kNikooiSupplier|ניכויים במקור לקבלני משנה/ספקים|v|e
  kIndexCust11|קליטת אינדכס לקוחות,ספקים,בנקים של התיק במערכת|h|e
  kIndexCust|אינדכס לקוחות,ספקים,בנקים של התיק במערכת|v|e
    IndexCustomers|אינדכס לקוחות|v|e
      mnuChooseCust|עדכן לקוח קיים מרשימת הלקוחות|v|e
      mnuAddCust|הוסף לקוח חדש לרשימת הלקוחות|v|e
    IndexSapakim|אינדכס ספקים וקבלני משנה|v|e
      mnuChooseSapak|עדכון ספק/קבלן משנה קיים|v|e
      mnuAddSapak|הוסף ספק/קבלן משנה|v|e
    IndexBankim|אינדכס בנקים|v|e
      mnuChooseBank|עדכון חשבון בנק קיים|v|e
      mnuAddBank|הוסף חשבון בנק|v|e
    IndexAshrai|אינדכס חברות כרטיסי אשראי|v|e
      mnuChooseAshrai|עדכון חשבון חברת כרטיסי אשראי|v|e
      mnuAddAshrai|הוסף חשבון חברת כרטיסי אשראי|v|e
    IndexMazan|אינדכס סעיפי מאזן שונים|v|e
      mnuChooseMazan|עדכון סעיף מאזן|v|e
      mnuAddMazan|הוסף סעיף מאזן|v|e
    IndexKollel|אינדכס לקוחות,ספקים,בנקים,חברות כרטיסי אשראי|v|e
      mnuChooseIndexKollel|עדכון חשבון אינדכס|v|e
  mnuHataama|דוח התאמה למס הכנסה|v|e
  Tofes6111|טופס 6111|v|e
    Tofes6111_Klali|עדכון נתונים כלליים לצורך טופס 6111|v|e
    RvHon|קביעת סכומי רווח/הפסד הון ומלאי פתיחה  ומלאי סגירה|v|e
    PrintPizul|הדפסת קודים בטופס 6111 שפוצלו|v|e
    PrintTofes6111|הפקה,הדפסה,שידור לשע'ם - טופס 6111|v|e
    pr6111|הדפסת טבלת הקודים של טופס 6111 כפי שפורסם ע"י מס הכנסה|v|e
  Madadim|מדדים|v|e
  OpenFormat|מימשק פתוח (הפקת קבצים במבנה אחיד למס הכנסה)|v|e
  Kfula|הנהלת חשבונות כפולה|h|d
    KltMana|קליטת מנה|v|e
    KltSoogTnua|קליטת סוגי תנועה|v|e
    KltIndexMazan|קליטת מפתחות חשבון של סעיפים מאזניים|v|e
    KltIndexKvuzotMazan|קליטת אינדכס קבוצות מאזן|v|e
  kRemark|הערות לתחתית דוח רווח והפסד|v|e
  Tizkorot|קליטה/עדכון/מחיקת תזכורות לשנות מס עתידיות|v|e
Rashi(2)|הדפסות|v|e
  HdpMismachim|הדפסות הקשורות להפקת חש/קבלות|v|e
    mnuHadpasatMismachim|הדפסת מסמכים|v|e
    mnuDohKlitaMismachim|דו"ח קליטה למסמכים|v|e
    mnuPerutKupa|פרוט סכומים  בקופה ואילוץ/ביטול סימונים |v|e
      PerutSchoomiKupaPtoohim|פרוט סכומים פתוחים בקופה - טרם הופקדו|v|e
      SgiratSchoomiKupa|סימונים לסגירת סכומים פתוחים בקופה|v|e
      PtihatSchoomiKupa|פתיחת סכומים בקופה המסומנים שהופקדו|v|e
    mnuPerutKBZ|פרוט סכומים בקבלות זמניות ואילוץ/ביטול סימונים|v|e
      PerutSchoomiKbzPtoohim|פרוט סכומים פתוחים בק. זמניות - טרם הופקה בגינם חש/קבלה|v|e
      SgiratSchoomiKBZ|סימונים לסגירת סכומים פתוחים בקבלות זמניות|v|e
      PtihatSchoomiKBZ|פתיחת סכומים בק. זמניות המסומנים שהופקה בגינם חש/קבלה|v|e
    mnuPerutISKA|פרוט סכומים בחשבוניות עסקה ואילוץ/ביטול סימונים|v|e
      PerutSchoomiIskaPtoohim|פרוט סכומים פתוחים בחשבוניות עסקה - טרם הופקה בגינם חש/קבלה|v|e
      SgiratSchoomiISKA|סימונים לסגירת סכומים פתוחים בחשבוניות עסקה|v|e
      PtihatSchoomiISKA|פתיחת חשבוניות עסקה סגורות|v|e
    MaftehotHachnasot|הדפסת הגדרות מפתחות חשבון של הכנסות|v|e
    PratimMekuzarim|הדפסת הגדרות פרטים מקוצרים|v|e
    Katalogi|הדפסת מספרים קטלוגיים|v|e
  Menu_SeferTakTash|ספר הכנסות והוצאות|v|e
    pTakTash|ספר הכנסות והוצאות חודשי ושנתי|v|e
    pKartesetTakTash|כרטסת מפורטת של הכנסות והוצאות|v|e
    pKartisRVEX|כרטיס בודד של הכנסה/הוצאה|v|e
    pIndexTakTash|אינדכס הכנסות והוצאות|v|e
    pDohHashvaatiRV|דו"ח השואתי חודשי הכנסות והוצאות לפי סעיפים|v|e
  Rv|רווח והפסד|v|e
    pRvRagil|דו"ח רווח והפסד - מבנה רגיל|v|e
    pRvMishari|דו"ח רווח והפסד - מבנה עסק מסחרי|v|e
    pRv6111|דו"ח רווח והפסד - מבנה לפי טופס 6111|v|e
    pRvWp|ניירות עבודה לדו"ח רווח והפסד|v|e
  pMam|מס ערך מוסף|v|e
    pMamTkoofati|דו"ח מע"מ תקופתי|v|e
    pMamHashvaati|דו"ח השוואתי מע"מ|v|e
    pMamMetaken|דו"ח מתקן מע"מ|v|d
  pMikdamot|מקדמות למס הכנסה|v|e
    pMikdamotTkoofati|דו"ח מקדמות מס הכנסה תקופתי|v|e
    pMikdamotHashvaati|דו"ח השוואתי מקדמות|v|e
  nBamakor|ניכויים במקור|v|e
    pNikooiCust|ניכויים במקור ע"י לקוחות|v|e
      nlDohKlitaHodshi|דו"ח קליטה חודשי - ניכוי במקור|v|e
      nlPerutForMikdamot|פרוט ניכויים במקור לדו"ח מקדמות מס הכנסה|v|e
      nlRikuzMasMakor|רכוז מס במקור מלקוחות לפי מנכים |v|e
      nlKartesetMasMakor|כרטסת מס במקור לפי המנכים|v|e
      nIshoorMeyazeg|אישור מייצג למס הכנסה בקשר לניכויים במקור מלקוחות|v|e
    pNikooiSupplier|ניכויים במקור לקבלני משנה/ספקים|v|e
      nsDohKlitaHodshi|דו"ח קליטה חודשי - ניכוי במקור|v|e
      nsPerutForTofes102|פרוט ניכויים מספקים/ק. משנה - לטופס 102|v|e
      nslRikuzMasMakor|רכוז מס במקור לספקים/ק. משנה לפי מנוכים|v|e
      nsKartesetMasMakor|כרטסת מס במקור לפי ספקים/ק. משנה|v|e
      Hdp857|הדפסת טופס 0857,  0806 - אישור שנתי לספקים/ק. משנה|v|e
      Hafakat856|הפקת טופס 856 ממוכן למס הכנסה|v|e
  pCust|לקוחות של התיק במערכת,ספקים,בנקים וחו"ז שונים|v|e
    P1Index|אינדכס|v|e
      pIndexCust|אינדכס לקוחות של התיק במערכת|v|e
      pIndexSP|אינדכס ספקים וקבלני משנה|v|e
      pIndexBank|אינדכס בנקים|v|e
      pIndexAshrai|אינדכס חברות כרטיסי אשראי|v|e
      pIndexKollel|אינדכס כולל של כל סוגי החו"ז הנ"ל|v|e
    pItrot|פרוט יתרות לקוחות של התיק במערכת,ספקים,בנקים וחו"ז שונים|v|e
      pItrotCust|פרוט יתרות לקוחות של התיק במערכת|v|e
      pItrotSP|פרוט יתרות ספקים וקבלני משנה|v|e
      pItrotBank|פרוט יתרות בנקים|v|e
      pItrotAshrai|פרוט יתרות חברות כרטיסי אשראי|v|e
      pItrotKollel|פרוט יתרות כולל של כל סוגי החו"ז הנ"ל|v|e
    pPerutKbzPerCust|פרוט יתרות קבלות זמניות לפי לקוחות|v|e
    pPerutPk|פרוט יתרות פקדונות לפי לקוחות (לעורכי דין)|v|e
    pPerutHz|פרוט יתרות הוצאות לקוח לפי לקוחות (לעורכי דין)|v|e
    pKartesetCust_All|כרטסת לקוחות של התיק במערכת,ספקים,בנקים,חברות כרטיסי אשראי|v|e
    pKartesetCust|כרטיס בודד לקוח של התיק במערכת,ספק,בנק,חברת כרטיסי אשראי|v|e
    pCustHashvaati|דו"ח השוואתי חודשי הכנסות לפי לקוחות|v|e
    pCustHashvaatiPK|דו"ח השוואתי חודשי פקדונות לפי לקוחות (לעורכי דין)|v|e
    pCustHashvaatiHZ|דו"ח השוואתי חודשי הוצאות לקוח לפי לקוחות (לעורכי דין)|v|e
  Madbekot|מדבקות|v|e
    mnuHagdarotMadbekot|הגדרות להפקת מדבקות|v|e
    mnuHadpasatMadbekot|הדפסת מדבקות|v|e
  HdpShonim|דו"חות שונים|h|e
  MazanBohan|מאזן בוחן|v|e
Rashi(3)|הגדרות|v|e
  mnuGravshnati|הגדרות רב שנתיות|v|e
    mnuHKM|עדכון פרטי התיק שבמערכת|v|e
    mnuHagdarotLogo|הגדרות להדפסת לוגו|v|e
    IdkunAvur|עדכון פרטי 'עבור' בהפקת חשבוניות/קבלות|v|e
  mnuGshnati|הגדרות שנתיות|v|e
    mnuHagdarotShnatiKlali|הגדרות  שנתיות כלליות|v|e
    mnuHagdarotShnatiRV|הגדרות שנתיות לדוח רווח והפסד|v|e
    mnuHagdarotShnatiMotam|הגדרות שנתיות לדוח התאמה לצרכי מס הכנסה|v|e
    mnuHagdarotMismach|הגדרות שנתיות למסמכים|v|e
      hdKlaliotMismach|הגדרות כלליות למסמכים|v|e
      hdOsekMorshe|הגדרות למספר עוסק מורשה|v|e
      mnuHagdarotHachnasot|הגדרות מפתחות חשבון של הכנסות|v|e
      mnuHagdarotPratimMekuzarim|הגדרות פרטים מקוצרים|v|e
      mnuHagdarotKtl|הגדרות מספרים קטלוגיים|v|e
      mnuMisparRishon|קביעת מספר ראשון לכל מסמך,עותקים והערות|v|e
      hdHatimaDigitalit|הגדרות חתימה דיגיטלית ושליחת מסמכים ממוחשבים|v|e
    mnuFonts|הגדרות פונטים לכותרות וסכומים בדוחות|v|e
    mnuShootafim|הגדרות שותפים בשותפות|v|e
    HagdarotSM|הגדרות לשנת המס|v|e
Rashi(4)|מעבר|v|e
  mnuMavarPrevious|מעבר לשנת מס קודמת|v|e
  mnuMavarNext|מעבר לשנת מס הבאה|v|e
  mnuMavarOther|מעבר לתיק אחר במערכת|v|e
Rashi(5)|גיבויים ושיחזורים|v|e
  mnuGibooiZip|גיבוי ושיחזור בכווץ בפורמט ZIP|v|e
Rashi(6)|מס הכנסה|v|e
  KlitaTofesPhat|קליטת טופס פחת|v|e
    IdkunTofesPhatMH|עדכון נתונים בטופס פחת י"א (מס הכנסה) - תוספות גריעות השנה|v|e
    IdkunTofesPhatSF|עדכון נתונים בטופס פחת חשבונאי (בספרים) - תוספות גריעות השנה|v|e
    KlitaTofesPhatMH|קליטת נתונים לטופס פחת י"א (מס הכנסה) - כולל פחת שנצבר (קליטה ראשונית)|h|e
    KlitaTofesPhatSF|קליטת נתונים לטופס פחת חשבונאי (בספרים) - כולל פחת שנצבר (קליטה ראשונית)|h|e
  HdpTofesPhat|הדפסת טופס פחת|v|e
    HdpTofesPhatMH|הדפסת טופס פחת י"א (מס הכנסה)|v|e
    HdpTofesPhatSF|הדפסת טופס פחת חשבונאי (בספרים)|v|e
    HdpNikooiPhat|הדפסת ניכוי נוסף בשל פחת - טופס 1343|v|e
  IdkunKvuzotPhat|עדכון קבוצות נכסים לטופס פחת|v|e
  HatamatRechev|התאמת הוצאות רכב|v|e
  hdpPerutRvHon|הדפסת פרוט רווחי/הפסדי הון|v|e
  OdotMH|אודות תוכנת תבלית-מס הכנסה|v|e
Rashi(7)|שרות|v|e
  mnuShihzoor|שיחזורים|v|e
    ShihzoorFirstNumklt|שיחזור מספר ראשון חודשי בקליטת הכנסות והוצאות|v|e
    ShihzoorTfasim|שחזור כל הטפסים למידותיהם לפי ברירת המחדל|v|e
    ShihzurTavlatLekuot|שיחזור טבלאות של לקוחות,ספקים/קבלני משנה,בנקים|v|e
  mnuMiunim|מיונים|v|e
    miunRV|מיון כל כרטסת הכנסות/הוצאות ובדיקת היתרות|v|e
    miunLK|מיון כל כרטסת לקוחות/ספקים ושונים ובדיקת היתרות|v|e
    SivugHadash|שינוי סיווג של לקוח/ספק/בנק/ח.כ. אשראי|v|e
  Haatakot|העתקות|v|e
    HaatakatKodim6111|העתקת קודים של 6111 מאינדכס הכנסות והוצאות אחר|v|e
      HaatakatKodim6111_SK|העתקת קודים של 6111 מאינדכס הכנסות והוצאות של תיק נוכחי משנה קודמת|v|e
      HaatakatKodim6111_Other|העתקת קודים של 6111 מאינדכס הכנסות והוצאות אחר שתגדיר|v|e
  SherutHeshKab|תוכניות שרות להפקת חשבוניות קבלות|v|e
    HaavaratTN|העברת תנועות להנה"ח כפולה|v|e
    HaavaratTN1|העברת תנועות להנה"ח חדצידית (למנה"ח חיצוני)|h|e
    CloseKbzMeupas|סימון קבלות זמניות מאופסות כסגורות|v|e
    ShihzurMishniHeshkab|שיחזור מספר מישני ראשון במסמך חש קבלות|v|e
  Mehikot|מחיקות נתונים|v|e
    IpusTaarifLakoha|אפס את התעריפים של כל הלקוחות|v|e
    MehikatTyootaEfes|מחיקת שורות טיוטה שסכומן אפס|v|e
    MehikatTyootaChoose|מחיקת שורות טיוטה לפי בחירה|v|e
    MehikatShoorotInd|מחיקת שורות באינדכס הכנסות והוצאות|v|e
    MehikatInd|מחיקת כל האינדכס של הכנסות והוצאות|v|e
    MehikatShoorotLkh|מחיקת שורות באינדכס לקוחות,ספקים,בנקים|v|e
    MehikatLkh|מחיקת כל האינדכס של לקוחות,ספקים,בנקים|v|e
    Mehikat_Motam|מחיקת פעולות התאמה לדוח מותאם לצרכי מס הכנסה|v|e
  BdikatAhooziMam|בדיקת תקינות אחוזי מע"מ באינדכס הכנסות והוצאות|h|e
  BdkRezifoot|בדיקת רציפות חש/קבלות של הכנסות בקליטת הכנסות והוצאות|v|e
  BdkKfilutHozaot|בדיקת כפילות חש/קבלות של הוצאות בקליטת הכנסות והוצאות|v|e
  BdikatPkHz|בדיקה ותיקון חיוב/זיכוי פקדון/הוצ לקוח (לעורכי דין)|v|e
  BdikatKvatzimPgumim|בדיקה ותיקון קבצים פגומים|v|e
Rashi(8)|שונות|v|e
  ChangeColor|שנה צבע רקע של המסך הראשי|v|e
    ChooseColor|בחר צבע רקע|v|e
    RestoreDefaultColor|שחזר צבע רקע של ברירת המחדל|v|e
  Info|מידע בקשר לתוכנה ומערכת ההפעלה|v|e
Rashi(9)|עזרה F1 |v|e
  rTochen|   תוכן|v|e
  rIndex|   אינדכס |v|e
  PrintHelp|   הדפס את ספר ההדרכה|v|e
  rSendMailToTilo|   שלח דאר לטילו|v|e
  rConnectToTilowebsite|   התחבר לאתר טילו|v|e
  Mazagot|   מצגות להדגמת התוכנה - נדרש חיבור לאינטרנט|v|e
  KishurAmmy|   התחברות לתוכנת שליטה מרחוק|v|e
  raboutVelkon|   אודות תוכנת תבלית להנה"ח חדצידית+הפקת חש/קבלות|v|e
Rashi(10)|סיום|v|e
Rashi(11)|שינוי גודל הטופס|h|e
  mnuChangeFormSize|הגדל/הקטן  רוחב/גובה  טופס נוכחי|v|e
  mnuRestoreForms|שחזר ברירת מחדל של הטופס הנוכחי|v|e
)tree";

// Turns the raw table into one string per menu entry and leaves the leading blanks alone, because
// they carry the level and are part of what is compared. Blanks at the end of a caption, before
// the bar, survive too. The raw literal begins with a line break right after its opening bracket
// and ends with one before its closing bracket, so the split yields an empty first and last
// string; the filter drops both. Without it the list would start one place late and be two lines
// too long.
QStringList ExpectedTree() {
    QStringList lines;
    // The decoding relies on the table being stored as UTF-8. The decoded string is a temporary
    // that may be gone before the loop body runs, which does no harm: split() returns a list of
    // strings that own their text, and the loop keeps that list alive.
    for (const QString& line : QString::fromUtf8(kExpectedTree).split(QLatin1Char('\n')))
        if (!line.isEmpty()) lines.append(line);
    return lines;
}

// The key under which an entry is looked up. Trimming removes the level blanks, then the part
// before the first bar is taken: "    mnuIska|חשבון עסקה|v|e" gives "mnuIska". The result
// therefore says nothing about depth, and an entry keeps its key when it moves to another level. A
// line without a bar would come back whole, only trimmed.
QString NameOf(const QString& line) { return line.trimmed().section(QLatin1Char('|'), 0, 0); }

// Depth of an entry, read back from its indentation: no blanks is a top menu, the four blanks
// before mnuIska make level 2. The division rounds down, so a line with a single stray blank would
// still count as level 0 and turn up among the top menus.
int LevelOf(const QString& line) {
    // Only blanks at the start count, and the loop stops at the first other character, so double
    // blanks inside a caption have no effect. The size test comes before at(), which must not be
    // called past the end; a line of blanks alone ends the loop there.
    int blanks = 0;
    while (blanks < line.size() && line.at(blanks) == QLatin1Char(' ')) ++blanks;
    return blanks / 2;
}

// Puts a line in quotes so that a difference in indentation can be seen in a failure message. It
// returns std::string because googletest can stream that directly, and because the callers choose
// between this result and std::string("(end)") in one conditional expression, where both sides
// need a common type.
std::string Show(const QString& line) { return ("\"" + line + "\"").toStdString(); }

// Adds nothing to ShellTest but a name: TEST_F takes the class name as the suite name, so the
// tests below are reported and can be filtered as MenuTree.
class MenuTree : public ShellTest {};

// Compares dump and table in three ways, since each shows something the others miss. The size and
// the first differing line catch a wrong order; the lookup by name then lists each entry that is
// missing, changed or extra. One inserted line shifts all that follow, so comparing purely by
// position would report the whole rest of the tree. All checks are non-fatal, so one run gives the
// full picture.
TEST_F(MenuTree, DumpMatchesTheTableLineByLine) {
    // The window is only constructed: it is not shown and no method of it is called before the
    // dump, so the flags in the table are those in force right after construction.
    MDIRashi w;
    const QStringList actual = DumpMenuTree(w);
    const QStringList expected = ExpectedTree();
    // EXPECT rather than ASSERT, so that a wrong count does not end the test before the messages
    // below name the entries behind it.
    EXPECT_EQ(actual.size(), expected.size()) << "lines in the dump against lines in the table";

    // The first line where the two differ, with both lines.
    const qsizetype common = std::min(actual.size(), expected.size());
    // Zero-based index of the first difference. The loop stops at the shorter length, so neither
    // list is read past its end, and when the shared part agrees the index equals that length.
    qsizetype first = 0;
    while (first < common && actual[first] == expected[first]) ++first;
    if (first < common || actual.size() != expected.size())
        ADD_FAILURE() << "first difference at line " << first + 1 << "\n  expected: "
                      << (first < expected.size() ? Show(expected[first]) : std::string("(end)"))
                      << "\n  actual:   " << (first < actual.size() ? Show(actual[first]) : std::string("(end)"));

    // Every entry by its name, so that one missing or extra line does not hide the rest.
    QHash<QString, QString> byName;
    // The whole line is stored, indentation included, so a change of level shows up as a
    // difference even though the key ignores it. If a name occurred twice the later line would
    // replace the earlier one; the next test checks that names are unique.
    for (const QString& line : actual) byName.insert(NameOf(line), line);
    // Filled while the table is walked and used afterwards for the opposite question, which dumped
    // entries the table does not know.
    QSet<QString> expectedNames;
    // Walks the table rather than the hash, so that the messages come out in menu order; a QHash
    // has no dependable order.
    for (const QString& line : expected) {
        const QString name = NameOf(line);
        expectedNames.insert(name);
        // Presence is tested first because value() returns an empty string for an unknown name,
        // and a missing entry would then be reported as a changed one. An entry that moved to
        // another parent at the same level with its line unchanged passes both branches; only the
        // comparison by position notices it.
        if (!byName.contains(name))
            ADD_FAILURE() << "missing " << name.toStdString() << "\n  expected: " << Show(line);
        else if (byName.value(name) != line)
            ADD_FAILURE() << "differs " << name.toStdString() << "\n  expected: " << Show(line)
                          << "\n  actual:   " << Show(byName.value(name));
    }
    // The reverse direction: the loop above starts from the table and cannot see an entry that
    // exists only in the window.
    for (const QString& line : actual)
        if (!expectedNames.contains(NameOf(line))) ADD_FAILURE() << "not in the table: " << Show(line);
}

// Checks the shape of the dump without the table. Unique names matter beyond this test, because
// the comparison above keys its hash by name and would lose one of two entries that share it. The
// counts give a second hold on the tree, so that adding or removing an item has to be acknowledged
// here as well as in the table.
TEST_F(MenuTree, TwelveTopMenusOverUniquelyNamedEntries) {
    MDIRashi w;
    const QStringList actual = DumpMenuTree(w);
    QStringList tops;
    QSet<QString> names;
    // Counts submenus and items together; a submenu is an entry like those it contains, so
    // Hafaka(0) and its four items add five.
    int entries = 0;
    for (const QString& line : actual) {
        const QString name = NameOf(line);
        // The lookup has to come before the insert, otherwise each name would find itself. Because
        // the check is non-fatal, every repetition is reported with its name, a third use as well
        // as the second.
        EXPECT_FALSE(names.contains(name)) << "name used twice: " << name.toStdString();
        names.insert(name);
        // Top menus are collected in the order they appear, not just counted, so that the list can
        // be compared with the expected sequence.
        if (LevelOf(line) == 0) tops.append(name);
        else ++entries;
    }
    // Builds "Rashi(0)" to "Rashi(11)" from the index, the same form the dump uses for members of
    // a numbered menu group.
    QStringList expectedTops;
    for (int i = 0; i < 12; ++i) expectedTops.append(QStringLiteral("Rashi(%1)").arg(i));
    // Comparing lists checks number, names and order in one step: two top menus that changed
    // places fail here although the count is still twelve.
    EXPECT_EQ(tops, expectedTops);
    // Submenus and items beneath the twelve top menus.
    EXPECT_EQ(entries, 225);
}

} // namespace
