/*
 * Defines two shared texts; extern gives the const arrays external linkage.
 */
#include "core/program_texts.h"

extern const WCHAR DefaultAlarmName[] = u"БезИмени";
extern const WCHAR AlarmNotSetText[] = u"Сигнал не установлен";
