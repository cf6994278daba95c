// Registers every level-gimmick kit's types: the one place the kits of gimmicks/ are listed.
#pragma once

void RegisterGimmickTypes();
